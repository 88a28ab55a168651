// The scroll bar control (class "ScrollBar"): a QScrollBar that keeps a SCROLLINFO and, as on
// Windows, does not move by itself: the user's actions go to the parent as WM_HSCROLL /
// WM_VSCROLL with the control's handle, and the program sets the position.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

#include "platform/controls/ScrollBar.h"
#include "platform/controls/detail/ControlImpl.h"
#include "platform/wm/detail/ScrollAction.h"

using namespace platform::detail;

namespace {

// Keeps a Qt scroll bar in step with a SCROLLINFO that the program controls. Messages reach
// ScrollBarProc, which changes that structure, clamps the position and copies the result into Qt
// through Sync. User input goes the other way: Qt's actionTriggered calls OnAction, which puts the
// slider back and sends the parent a scroll message, so the bar moves when the program sets a new
// position. A drag is the exception: a flag makes Sync leave the thumb alone until it ends. The
// CScrollBar methods are thin calls on the control's window handle.
constexpr int kSmallestStyledArrow = 12;

// A solid triangle centred in r pointing its way, its base about half r's shorter side (odd, at
// least 3 pixels).
void DrawArrowGlyph(QPainter& p, const QRect& r, Qt::ArrowType direction, const QColor& colour) {
    const bool vertical = direction == Qt::UpArrow || direction == Qt::DownArrow;
    const int across = vertical ? r.width() : r.height(), along = vertical ? r.height() : r.width();
    // The base is limited by the room across and by twice the room along, and | 1 makes it odd so
    // that the tip is one pixel. An up arrow in a 12 by 7 rectangle gets min(12, 14) / 2 = 6, made
    // 7; depth is then 4 and the rows are 1, 3, 5 and 7 pixels long.
    int base = std::max(3, (std::min(across, 2 * along) / 2) | 1);
    const int depth = (base + 1) / 2;
    const int cx = vertical ? r.left() + (r.width() - base) / 2 : r.left() + (r.width() - depth) / 2;
    const int cy = vertical ? r.top() + (r.height() - depth) / 2 : r.top() + (r.height() - base) / 2;
    for (int i = 0; i < depth; ++i) {
        const int row = direction == Qt::UpArrow || direction == Qt::LeftArrow ? i : depth - 1 - i;  // from the tip
        const int length = 1 + 2 * i;
        const int offset = depth - 1 - i;
        if (vertical) p.fillRect(cx + offset, cy + row, length, 1, colour);
        else p.fillRect(cx + row, cy + offset, 1, length, colour);
    }
}

// m_info holds what the program has set and decides; Qt's own range and value are a copy that Sync
// renews.
class ScrollBarW : public QScrollBar {
public:
    explicit ScrollBarW(bool vertical) : QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal) {
        // With tracking off, Qt leaves value() alone while the thumb is dragged.
        setTracking(false);
        setFocusPolicy(Qt::NoFocus);
        m_info.cbSize = sizeof(SCROLLINFO);
        m_info.nMax = 100;
    }
    SCROLLINFO m_info {};
    // Set by SB_THUMBTRACK and cleared by the next other action or by the mouse release.
    bool m_tracking { false };
    UINT m_arrows { ESB_ENABLE_BOTH };

    // Must run after each change to m_info or m_arrows, since Qt sees neither by itself. A page of
    // 0 becomes a page step of 1.
    void Sync() {
        // Changes made by the program must not come back as signals, as if the user had scrolled.
        QSignalBlocker block(this);
        setRange(m_info.nMin, ScrollMaxPos(m_info));
        setPageStep(std::max<int>(1, (int)m_info.nPage));
        setSingleStep(1);
        if (!m_tracking) setValue(m_info.nPos);
        // An empty range disables the bar just as ESB_DISABLE_BOTH does; disabling a single arrow
        // leaves it enabled.
        setEnabled(m_arrows != ESB_DISABLE_BOTH && m_info.nMax > m_info.nMin);
    }
    // The upper limit depends on the range and the page, so both must be stored before this runs.
    void ClampPos() {
        m_info.nPos = std::clamp(m_info.nPos, m_info.nMin, ScrollMaxPos(m_info));
    }

protected:
    // Qt's style leaves the arrow out of a line button shorter than about ten pixels (a spin
    // bar's); Windows draws a small one in any. Such buttons get their glyph here.
    void paintEvent(QPaintEvent* e) override {
        QScrollBar::paintEvent(e);
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        QPainter p(this);
        for (QStyle::SubControl line : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
            QRect r = style()->subControlRect(QStyle::CC_ScrollBar, &opt, line, this);
            // Buttons of 12 pixels or more keep the style's own arrow; below 5 pixels the 2 pixel
            // inset on both sides would leave no room for a glyph.
            if (std::min(r.width(), r.height()) >= kSmallestStyledArrow || r.width() < 5 || r.height() < 5) continue;
            r.adjust(2, 2, -2, -2);  // inside the bevel
            if (opt.activeSubControls & line && opt.state & QStyle::State_Sunken) r.translate(1, 1);
            p.fillRect(r, palette().button());
            const bool back = line == QStyle::SC_ScrollBarSubLine;
            DrawArrowGlyph(p, r,
                           orientation() == Qt::Vertical ? (back ? Qt::UpArrow : Qt::DownArrow) : (back ? Qt::LeftArrow : Qt::RightArrow),
                           palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        }
    }

    // The end of the user's tracking: SB_ENDSCROLL after the bar handled the release.
    void mouseReleaseEvent(QMouseEvent* e) override {
        QScrollBar::mouseReleaseEvent(e);
        m_tracking = false;
        if (HWND h = HandleFromWidget(this)) Send(h, SB_ENDSCROLL, 0);
    }

public:
    // The message has 16 bits for the position, so 70000 arrives as 4464. During a drag the full
    // value can be read with SIF_TRACKPOS.
    void Send(HWND h, int code, int pos) {
        HWND parent = NotifyTarget(h);
        if (!parent) return;
        InQtCallback inCallback;
        ::SendMessage(parent, orientation() == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos & 0xFFFF),
                      reinterpret_cast<LPARAM>(h));
    }
};

// Runs inside Qt's actionTriggered, when the slider position has already moved but value() has
// not; Qt takes over the slider position as the value after this returns.
void OnAction(ScrollBarW* sb, int action) {
    HWND h = HandleFromWidget(sb);
    if (!h) return;
    int code = ScrollCodeFromAction(sb, action);
    if (code < 0) return;
    int pos = 0;
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) sb->m_info.nTrackPos = pos = sb->sliderPosition();
    // Settled before Send, because a parent that answers with SBM_SETPOS gets into Sync, which
    // moves the thumb only when this is false.
    sb->m_tracking = code == SB_THUMBTRACK;
    // Takes back Qt's own step, so that the value stays as it was unless the parent sets another
    // one.
    if (code != SB_THUMBTRACK) sb->setSliderPosition(sb->value());
    sb->Send(h, code, pos);
}

bool ScrollBarProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* sb = ControlWidget<ScrollBarW>(h);
    if (!sb) return false;
    SCROLLINFO& si = sb->m_info;
    switch (message) {
    case WM_GETDLGCODE: *result = DLGC_WANTARROWS; return true;
    case SBM_SETPOS:
        *result = si.nPos;
        si.nPos = (int)(intptr_t)wParam;
        sb->ClampPos();
        sb->Sync();
        return true;
    case SBM_GETPOS: *result = si.nPos; return true;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
        *result = si.nPos;
        si.nMin = (int)(intptr_t)wParam;
        si.nMax = (int)lParam;
        sb->ClampPos();
        sb->Sync();
        return true;
    case SBM_GETRANGE:
        if (wParam) *reinterpret_cast<int*>(wParam) = si.nMin;
        if (lParam) *reinterpret_cast<int*>(lParam) = si.nMax;
        return true;
    case SBM_SETSCROLLINFO: {
        auto* in = reinterpret_cast<const SCROLLINFO*>(lParam);
        if (in) {
            // Only the fields named in fMask are taken over. All of them are stored before the
            // clamp, so a new position is measured against the new range and page, and an old one
            // is pulled in when the range shrinks.
            if (in->fMask & SIF_RANGE) {
                si.nMin = in->nMin;
                si.nMax = in->nMax;
            }
            if (in->fMask & SIF_PAGE) si.nPage = in->nPage;
            if (in->fMask & SIF_POS) si.nPos = in->nPos;
            sb->ClampPos();
            sb->Sync();
        }
        *result = si.nPos;
        return true;
    }
    case SBM_GETSCROLLINFO: {
        auto* out = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!out) return true;
        UINT mask = out->fMask;
        if (mask & SIF_RANGE) {
            out->nMin = si.nMin;
            out->nMax = si.nMax;
        }
        if (mask & SIF_PAGE) out->nPage = si.nPage;
        if (mask & SIF_POS) out->nPos = si.nPos;
        // Outside a drag the stored nTrackPos is out of date, so the current position is given
        // instead.
        if (mask & SIF_TRACKPOS) out->nTrackPos = sb->m_tracking ? si.nTrackPos : si.nPos;
        *result = TRUE;
        return true;
    }
    case SBM_ENABLE_ARROWS:
        sb->m_arrows = (UINT)wParam;
        sb->Sync();
        *result = TRUE;
        return true;
    default: return false;
    }
}

QWidget* CreateScrollBar(const CREATESTRUCT& cs) {
    auto* sb = new ScrollBarW(cs.style & SBS_VERT);
    sb->Sync();
    QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [sb](int action) { OnAction(sb, action); });
    ApplyClassicLook(sb);
    return sb;
}

// The initialiser registers the class during static initialisation, so the name is known before
// CScrollBar::Create uses it.
const bool kScrollBarClass = [] {
    WndClassInfo info;
    info.style = CS_DBLCLKS | CS_PARENTDC;
    info.createWidget = CreateScrollBar;
    info.proc = ScrollBarProc;
    info.makeObject = []() -> CWnd* { return new CScrollBar; };
    return RegisterWndClass("ScrollBar", info);
}();

}  // namespace

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("ScrollBar", nullptr, dwStyle, rect, pParentWnd, nID);
}

int CScrollBar::GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
int CScrollBar::SetScrollPos(int nPos, BOOL bRedraw) { return ::SetScrollPos(m_hWnd, SB_CTL, nPos, bRedraw); }
void CScrollBar::GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const {
    ::GetScrollRange(m_hWnd, SB_CTL, lpMinPos, lpMaxPos);
}
void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw) {
    ::SetScrollRange(m_hWnd, SB_CTL, nMinPos, nMaxPos, bRedraw);
}
void CScrollBar::ShowScrollBar(BOOL bShow) { ::ShowWindow(m_hWnd, bShow ? SW_SHOW : SW_HIDE); }
BOOL CScrollBar::EnableScrollBar(UINT nArrowFlags) { return ::EnableScrollBar(m_hWnd, SB_CTL, nArrowFlags); }
BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw) {
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo, bRedraw);
    return TRUE;
}
// Fills in cbSize and fMask itself, so the caller need not prepare the structure, but the pointer
// must not be null.
BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask) {
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo);
}
// The highest position the user can reach, with the last page in view: for 0 to 100 and a page of
// 10 it is 100 - 9 = 91. The cast to int comes before the subtraction, so a page of 0 gives -1,
// raised to 0, and the limit is nMax.
int CScrollBar::GetScrollLimit() {
    SCROLLINFO si {};
    GetScrollInfo(&si, SIF_RANGE | SIF_PAGE);
    return si.nMax - std::max<int>((int)si.nPage - 1, 0);
}
