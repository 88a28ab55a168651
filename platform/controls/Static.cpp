// The static control (class "Static"), drawn as Windows draws it: text, rectangles, frames,
// etched lines, a bitmap, or by the parent (SS_OWNERDRAW).
#include <QPainter>
#include <QWidget>

#include "platform/controls/Static.h"
#include "platform/controls/detail/ControlImpl.h"
#include "platform/gdi/detail/GdiImpl.h"

using namespace platform::detail;

namespace {


// Paints a label, shape or bitmap from the window style and the text and image handles that
// messages store in the widget. StaticProc changes those fields and asks for a repaint;
// StaticW::paintEvent then draws the border, finishes simple shapes and owner-drawn controls
// early, and asks for colours for the remaining types. Mouse and enable notifications depend on
// SS_NOTIFY. CStatic wraps the messages, and its OnChildNotify turns a WM_DRAWITEM handed back to
// the control into a call of the virtual DrawItem.
class StaticW : public QWidget {
public:
    explicit StaticW(DWORD style, DWORD exStyle, const QString& text) : m_text(text), m_exStyle(exStyle) {
        setFocusPolicy(Qt::NoFocus);
        // Without SS_NOTIFY a static is transparent to the mouse: its parent gets the clicks.
        setAttribute(Qt::WA_TransparentForMouseEvents, !(style & SS_NOTIFY));
    }
    QString m_text;
    DWORD m_exStyle;
    HBITMAP m_bitmap { nullptr };
    HICON m_icon { nullptr };

protected:
    void paintEvent(QPaintEvent*) override;
};

// The border styles of a control drawn by itself (controls have no non-client area here).
QRect DrawBorder(QPainter& p, QRect r, DWORD style, DWORD exStyle) {
    // Draws one ring and then shrinks r by a pixel on each side, so a second call nests inside the
    // first. The bottom and right lines come last and own the two corners they share with the
    // others.
    auto frame = [&](QColor topLeft, QColor bottomRight) {
        p.setPen(topLeft);
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        p.drawLine(r.left(), r.top(), r.left(), r.bottom());
        p.setPen(bottomRight);
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        r.adjust(1, 1, -1, -1);
    };
    // The first matching style wins. A client edge is two rings, so a 100 by 20 control keeps 96
    // by 16 for its content; the other borders take one pixel per side.
    if (exStyle & WS_EX_CLIENTEDGE) {
        frame(SysQColor(COLOR_3DSHADOW), SysQColor(COLOR_3DHIGHLIGHT));
        frame(SysQColor(COLOR_3DDKSHADOW), SysQColor(COLOR_3DLIGHT));
    } else if ((exStyle & WS_EX_STATICEDGE) || (style & SS_SUNKEN)) {
        frame(SysQColor(COLOR_3DSHADOW), SysQColor(COLOR_3DHIGHLIGHT));
    } else if (style & WS_BORDER) {
        frame(SysQColor(COLOR_WINDOWFRAME), SysQColor(COLOR_WINDOWFRAME));
    }
    return r;
}

void StaticW::paintEvent(QPaintEvent*) {
    HWND h = HandleFromWidget(this);
    if (!h) return;
    // Read at every paint, so a style changed with SetWindowLong shows at the next repaint.
    DWORD style = (DWORD)::GetWindowLong(h, GWL_STYLE);
    UINT type = style & SS_TYPEMASK;
    QPainter p(this);
    QRect r = DrawBorder(p, rect(), style, m_exStyle);
    auto frame = [&](QColor c) {
        p.setPen(c);
        p.setBrush(Qt::NoBrush);
        // A one pixel pen makes drawRect cover one pixel more than the rectangle's width and
        // height, hence the -1.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    };
    auto etched = [&](QRect line) {
        p.fillRect(line, SysQColor(COLOR_3DSHADOW));
        // The highlight lies one pixel right of and below the shadow. Callers pass a line one
        // pixel shorter than r, so that the shifted copy still ends inside it.
        p.fillRect(line.translated(1, 1), SysQColor(COLOR_3DHIGHLIGHT));
    };
    switch (type) {
    case SS_BLACKRECT: p.fillRect(r, SysQColor(COLOR_WINDOWFRAME)); return;
    case SS_GRAYRECT: p.fillRect(r, SysQColor(COLOR_3DSHADOW)); return;
    case SS_WHITERECT: p.fillRect(r, SysQColor(COLOR_WINDOW)); return;
    case SS_BLACKFRAME: frame(SysQColor(COLOR_WINDOWFRAME)); return;
    case SS_GRAYFRAME: frame(SysQColor(COLOR_3DSHADOW)); return;
    case SS_WHITEFRAME: frame(SysQColor(COLOR_WINDOW)); return;
    case SS_ETCHEDHORZ: etched(QRect(r.left(), r.top(), r.width() - 1, 1)); return;
    case SS_ETCHEDVERT: etched(QRect(r.left(), r.top(), 1, r.height() - 1)); return;
    case SS_ETCHEDFRAME:
        p.setPen(SysQColor(COLOR_3DSHADOW));
        // In a width of 100 the shadow covers columns 0 to 98 and the highlight 1 to 99, so the
        // pair together just fills r.
        p.drawRect(r.adjusted(0, 0, -2, -2));
        p.setPen(SysQColor(COLOR_3DHIGHLIGHT));
        p.drawRect(r.adjusted(1, 1, -1, -1));
        return;
    case SS_OWNERDRAW: {
        DRAWITEMSTRUCT dis {};
        dis.CtlType = ODT_STATIC;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = isEnabled() ? 0 : ODS_DISABLED;
        // The item is the whole widget, not r, so the parent's picture also covers any border
        // drawn above.
        dis.rcItem = RECT {0, 0, width(), height()};
        QImage img = OwnerDrawImage(h, dis, size(), SysQColor(COLOR_3DFACE));
        if (!img.isNull()) p.drawImage(0, 0, img);
        return;
    }
    default: break;
    }
    // Asked for only now, so the parent gets no WM_CTLCOLORSTATIC for the shapes and owner-drawn
    // controls that returned above.
    CtlColors c = QueryCtlColors(h, WM_CTLCOLORSTATIC);
    if (!c.transparentBrush) p.fillRect(r, c.brush);
    if (type == SS_BITMAP) {
        if (auto bmp = LookupBitmap(m_bitmap)) {
            QPoint at = r.topLeft();
            // Centres by half the image size: in a 100 by 50 area at the origin, center() is (49,
            // 24), and a 20 by 10 image starts at (39, 19). A larger image starts outside the area
            // and loses its edges.
            if (style & SS_CENTERIMAGE) at = r.center() - QPoint(bmp->image.width() / 2, bmp->image.height() / 2);
            p.drawImage(at, bmp->image);
        }
        return;
    }
    if (type == SS_ICON) return;  // the program has no icon images
    int flags = 0;
    switch (type) {
    case SS_CENTER: flags = Qt::AlignHCenter | Qt::TextWordWrap; break;
    case SS_RIGHT: flags = Qt::AlignRight | Qt::TextWordWrap; break;
    case SS_LEFTNOWORDWRAP:
    case SS_SIMPLE: flags = Qt::AlignLeft; break;
    default: flags = Qt::AlignLeft | Qt::TextWordWrap; break;
    }
    // SS_CENTERIMAGE on a text static centres the text vertically.
    flags |= (style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    if (!(style & SS_NOPREFIX)) flags |= Qt::TextShowMnemonic;
    // Must come before boundingRect, which measures with the painter's font.
    p.setFont(font());
    QRect textRect = p.boundingRect(r, flags, m_text);
    // A separate text background is painted only where it would show: the colours ask for opaque
    // text and differ from the brush, and there is text. It covers the text's rectangle, not the
    // whole control.
    if (c.opaqueText && !c.transparentBrush && c.textBk != c.brush && !m_text.isEmpty())
        p.fillRect(textRect.intersected(r), c.textBk);
    p.setPen(isEnabled() ? c.text : SysQColor(COLOR_GRAYTEXT));
    p.drawText(r, flags, m_text);
}

bool StaticProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* w = ControlWidget<StaticW>(h);
    if (!w) return false;
    DWORD style = (DWORD)::GetWindowLong(h, GWL_STYLE);
    switch (message) {
    case WM_SETTEXT:
        w->m_text = QtText(reinterpret_cast<LPCTSTR>(lParam), true);
        w->update();
        *result = TRUE;
        return true;
    case WM_GETTEXT: *result = CopyTextOut(WinText(w->m_text, true), wParam, lParam); return true;
    case WM_GETTEXTLENGTH: *result = WinLength(w->m_text, true); return true;
    case WM_GETDLGCODE: *result = DLGC_STATIC; return true;
    // The widget takes the font here, and false still lets the message go on to further handling.
    case WM_SETFONT: ApplyFont(w, reinterpret_cast<HFONT>(wParam)); w->update(); return false;
    case WM_LBUTTONDOWN:
        if (style & SS_NOTIFY) NotifyCommand(h, STN_CLICKED);
        return false;
    case WM_LBUTTONDBLCLK:
        if (style & SS_NOTIFY) NotifyCommand(h, STN_DBLCLK);
        return false;
    case WM_ENABLE:
        if (style & SS_NOTIFY) NotifyCommand(h, wParam ? STN_ENABLE : STN_DISABLE);
        w->update();
        return false;
    // The image kind picks the slot: IMAGE_BITMAP through STM_SETIMAGE goes to m_bitmap, the rest
    // to m_icon. The old handle is returned and neither is deleted here, so the caller stays
    // responsible for both.
    case STM_SETIMAGE:
    case STM_SETICON: {
        bool bitmap = message == STM_SETIMAGE && wParam == IMAGE_BITMAP;
        if (bitmap) {
            *result = reinterpret_cast<LRESULT>(w->m_bitmap);
            w->m_bitmap = reinterpret_cast<HBITMAP>(lParam);
            // A bitmap static takes the bitmap's size unless it centres the image.
            BITMAP bm {};
            if (w->m_bitmap && !(style & (SS_CENTERIMAGE | SS_REALSIZEIMAGE)) &&
                ::GetObject(w->m_bitmap, sizeof bm, &bm) == (int)sizeof bm)
                ::SetWindowPos(h, nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            *result = reinterpret_cast<LRESULT>(w->m_icon);
            // STM_SETICON carries the handle in wParam, STM_SETIMAGE in lParam.
            w->m_icon = reinterpret_cast<HICON>(message == STM_SETICON ? wParam : (WPARAM)lParam);
        }
        w->update();
        return true;
    }
    case STM_GETIMAGE:
        *result = wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(w->m_bitmap) : reinterpret_cast<LRESULT>(w->m_icon);
        return true;
    case STM_GETICON: *result = reinterpret_cast<LRESULT>(w->m_icon); return true;
    default: return false;
    }
}

QWidget* CreateStatic(const CREATESTRUCT& cs) {
    auto* w = new StaticW((DWORD)cs.style, cs.dwExStyle, QtText(cs.lpszName, true));
    ApplyClassicLook(w);
    ApplyFont(w, nullptr);
    return w;
}

// Registers the class during static initialisation. CS_DBLCLKS asks for double-click messages,
// which StaticProc reports as STN_DBLCLK.
const bool kStaticClass = [] {
    WndClassInfo info;
    info.style = CS_DBLCLKS | CS_PARENTDC;
    info.createWidget = CreateStatic;
    info.proc = StaticProc;
    info.makeObject = []() -> CWnd* { return new CStatic; };
    return RegisterWndClass("Static", info);
}();

}  // namespace

IMPLEMENT_DYNAMIC(CStatic, CWnd)

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("Static", lpszText, dwStyle, rect, pParentWnd, nID);
}

// Returns the bitmap that was set before, or null, so that the caller can delete it.
HBITMAP CStatic::SetBitmap(HBITMAP hBitmap) {
    return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
}
HBITMAP CStatic::GetBitmap() const {
    return reinterpret_cast<HBITMAP>(::SendMessage(m_hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0));
}
HICON CStatic::SetIcon(HICON hIcon) {
    return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon), 0));
}
HICON CStatic::GetIcon() const { return reinterpret_cast<HICON>(::SendMessage(m_hWnd, STM_GETICON, 0, 0)); }

// Draws nothing by default; a derived class overrides it for SS_OWNERDRAW.
void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}

// Answers TRUE for WM_DRAWITEM even when DrawItem is not overridden, so the message counts as
// handled. Other messages go to the base class.
BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
}
