// CStatusBar: panes laid out from the right with the first stretching pane taking the rest,
// sunken borders, icons, owner-drawn panes, the size grip, and the idle update of the panes.
#include "platform/afx/StatusBar.h"

#include <cstring>
#include <vector>

#include "platform/wm/Cursor.h"
#include "platform/gdi/DC.h"
#include "platform/wm/detail/WndImpl.h"

// Keeps a list of panes (id, style, width, text, icon) and paints them itself. Setters change the
// list and invalidate what moved or changed; CalcPaneRects then works the rectangles out afresh
// whenever one is asked for or the bar is painted, so no layout has to be kept up to date. At idle
// time OnUpdateCmdUI walks the panes with one CStatusCmdUI, which writes back through SetPaneStyle
// and SetPaneText; both return early when nothing changed, so idle updates do not make the bar
// flicker. The window's own text messages are served from the first pane with id 0.
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
END_MESSAGE_MAP()

namespace {

// Added to each pane's cxText, both when CalcPaneRects sums the widths and when it places the
// panes. The two must use the same value, or the share of the stretching panes comes out wrong.
const int CX_PANE_BORDER = 6;
// Borders of the status control: around the bar, above and below the panes, between panes.
const int kBorders[3] = {0, 2, 2};

// The common control's window class: a window that draws itself; the bar object draws it.
bool RegisterStatusClass() {
    platform::detail::WndClassInfo info;
    info.style = CS_DBLCLKS;
    info.cursor = ::LoadCursor(nullptr, IDC_ARROW);
    // Win32 takes a system colour in place of a brush as its index plus one, so that index 0 does
    // not look like a null brush.
    info.background = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    info.proc = [](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
        // The sender's buffer must have room for three ints. This is the one message answered
        // here; for the rest the false below reports them as not handled.
        if (msg == SB_GETBORDERS && lParam) {
            memcpy(reinterpret_cast<int*>(lParam), kBorders, sizeof kBorders);
            *result = TRUE;
            return true;
        }
        return false;
    };
    return platform::detail::RegisterWndClass(STATUSCLASSNAME, info);
}
// The flag exists to make the call happen during static initialization, so the class is registered
// by the time Create asks for it by name.
const bool g_statusClassRegistered = RegisterStatusClass();

}  // namespace

// One pane. cxText is the width of the content without CX_PANE_BORDER, and icon is a handle the
// bar stores but never destroys.
struct CStatusBar::Pane {
    UINT nID { 0 };
    UINT nStyle { 0 };
    int cxText { 0 };
    CString text;
    HICON icon { nullptr };
};

struct CStatusBar::Impl {
    std::vector<Pane> panes;
    // Parallel to panes, index for index, but current only right after CalcPaneRects; a change to
    // the panes does not update it.
    mutable std::vector<CRect> rects;
};

// The update handlers' view of one pane.
class CStatusCmdUI : public CCmdUI {
public:
    // Called by update handlers through the command state. m_bEnableChanged records that a handler
    // has decided, and the rest of the pane's style bits are kept.
    void Enable(BOOL bOn) override {
        m_bEnableChanged = TRUE;
        auto* bar = static_cast<CStatusBar*>(m_pOther);
        UINT style = bar->GetPaneStyle((int)m_nIndex) & ~SBPS_DISABLED;
        if (!bOn) style |= SBPS_DISABLED;
        bar->SetPaneStyle((int)m_nIndex, style);
    }
    // A status pane has no third state: any nonzero nCheck, 2 included, gives the raised look.
    void SetCheck(int nCheck) override {
        auto* bar = static_cast<CStatusBar*>(m_pOther);
        UINT style = bar->GetPaneStyle((int)m_nIndex) & ~SBPS_POPOUT;
        if (nCheck) style |= SBPS_POPOUT;
        bar->SetPaneStyle((int)m_nIndex, style);
    }
    void SetText(LPCTSTR lpszText) override { static_cast<CStatusBar*>(m_pOther)->SetPaneText((int)m_nIndex, lpszText); }
};

CStatusBar::CStatusBar() : m_pImpl(std::make_unique<Impl>()) {
    m_cyTopBorder = 2;
    m_cxLeftBorder = m_cxRightBorder = m_cyBottomBorder = 0;
}

CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) { return CreateEx(pParentWnd, 0, dwStyle, nID); }

// The extended style is ignored. The CBRS_ bits go to m_dwStyle, where HasGripper reads the
// alignment, and of the window styles only WS_VISIBLE and WS_DISABLED are taken over. The window
// starts empty and gets its size from the frame's layout.
BOOL CStatusBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, UINT nID) {
    if (!pParentWnd) return FALSE;
    m_dwStyle = dwStyle & CBRS_ALL;
    DWORD wndStyle = (dwStyle & (WS_VISIBLE | WS_DISABLED)) | WS_CHILD | WS_CLIPSIBLINGS;
    if (!CWnd::Create(STATUSCLASSNAME, nullptr, wndStyle, CRect(0, 0, 0, 0), pParentWnd, nID, nullptr)) return FALSE;
    SetOwner(pParentWnd);
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)));
    return TRUE;
}

void CStatusBar::SetFont(CFont* pFont, BOOL bRedraw) {
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr), bRedraw);
}

CFont* CStatusBar::GetFont() const {
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0)));
}

// Falls back to the default GUI font, also before the window exists, so SetIndicators can measure
// texts ahead of Create.
CFont* CStatusBar::BarFont() const {
    CFont* f = m_hWnd ? GetFont() : nullptr;
    return f ? f : CFont::FromHandle((HFONT)GetStockObject(DEFAULT_GUI_FONT));
}

// Replaces the whole list, dropping earlier texts, styles and icons. A negative count gives no
// panes, and a null array gives nIDCount blank panes. When a string is missing the loop stops: the
// panes before it are complete, the ones after it stay blank, and the list keeps its full length.
BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
    auto& panes = m_pImpl->panes;
    panes.assign((size_t)std::max(nIDCount, 0), Pane {});
    BOOL result = TRUE;
    HDC screen = ::GetDC(nullptr);
    CDC* dc = CDC::FromHandle(screen);
    CFont* old = dc ? dc->SelectObject(BarFont()) : nullptr;
    for (int i = 0; i < nIDCount && lpIDArray; ++i) {
        Pane& p = panes[(size_t)i];
        p.nID = lpIDArray[i];
        if (p.nID != ID_SEPARATOR) {
            CString text;
            if (!text.LoadString(p.nID)) {
                result = FALSE;  // an indicator without its string
                break;
            }
            // Measured in the bar's own font; without a device context eight pixels a character
            // serve as an estimate.
            p.cxText = dc ? dc->GetTextExtent(text).cx : text.GetLength() * 8;
            p.text = text;
        } else {
            // No indicator: a quarter of the screen, and the first such pane stretches.
            p.cxText = GetSystemMetrics(SM_CXSCREEN) / 4;
            // Stretching depends on being at index 0. A separator further along keeps its border
            // and a fixed width, 480 pixels on a screen 1920 wide.
            if (i == 0) p.nStyle |= SBPS_STRETCH | SBPS_NOBORDERS;
        }
    }
    // The borrowed screen DC gets its font back before it is released.
    if (dc && old) dc->SelectObject(old);
    ::ReleaseDC(nullptr, screen);
    if (m_hWnd) Invalidate();
    return result;
}

int CStatusBar::GetCount() const { return (int)m_pImpl->panes.size(); }

// With duplicate ids the first pane wins.
int CStatusBar::CommandToIndex(UINT nIDFind) const {
    const auto& panes = m_pImpl->panes;
    for (size_t i = 0; i < panes.size(); ++i) {
        if (panes[i].nID == nIDFind) return (int)i;
    }
    return -1;
}

// Returns 0 for a bad index, which looks the same as a pane whose id is 0.
UINT CStatusBar::GetItemID(int nIndex) const {
    const auto& panes = m_pImpl->panes;
    return nIndex >= 0 && (size_t)nIndex < panes.size() ? panes[(size_t)nIndex].nID : 0;
}

// Climbs to the outermost frame, since that is the window the grip resizes. No grip is shown when
// that frame has no sizing border or is maximized, or when the bar is not aligned to the bottom.
bool CStatusBar::HasGripper() const {
    CFrameWnd* frame = GetParentFrame();
    if (frame) {
        while (CFrameWnd* up = frame->GetParentFrame()) frame = up;
    }
    return frame && (frame->GetStyle() & WS_THICKFRAME) && !frame->IsZoomed() && (m_dwStyle & CBRS_ALIGN_BOTTOM);
}

// Places the panes from left to right and hands the spare width to the stretching ones. With 400
// pixels left after the grip, a stretching pane of 100 and fixed ones of 50 and 60, extra is 402 -
// 108 - 58 - 68 = 168; the panes then span 0 to 274, 276 to 332 and 334 to 400, ending exactly at
// the edge.
void CStatusBar::CalcPaneRects() const {
    const auto& panes = m_pImpl->panes;
    auto& rects = m_pImpl->rects;
    rects.assign(panes.size(), CRect());
    CRect inside;
    GetClientRect(&inside);
    CalcInsideRect(inside, TRUE);
    int width = inside.Width();
    // Keeps a square at the right end free for the size grip.
    if (HasGripper()) width -= inside.Height();
    // The loop below subtracts a gap after each pane, the last one too; adding one gap first makes
    // up for that.
    int extra = width + kBorders[2];
    int stretchy = 0;
    for (const Pane& p : panes) {
        if (p.nStyle & SBPS_STRETCH) ++stretchy;
        extra -= p.cxText + CX_PANE_BORDER + kBorders[2];
    }
    int right = inside.left + kBorders[0];
    for (size_t i = 0; i < panes.size(); ++i) {
        const Pane& p = panes[i];
        int left = right;
        right += p.cxText + CX_PANE_BORDER;
        // When the panes are already too wide, extra is zero or negative and nothing shrinks: the
        // last panes run past the right edge.
        if ((p.nStyle & SBPS_STRETCH) && extra > 0) {
            // Dividing what is left by the stretching panes still to come loses no pixel to
            // rounding: 101 over two panes gives 50, then 51.
            int add = extra / stretchy;
            right += add;
            --stretchy;
            extra -= add;
        }
        rects[i] = CRect(left, inside.top + kBorders[1] - 2, right, inside.bottom);
        right += kBorders[2];
    }
}

// Lays out first, so the result fits the current panes and window size. A bad index gives an empty
// rectangle.
void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const {
    CalcPaneRects();
    const auto& rects = m_pImpl->rects;
    *lpRect = nIndex >= 0 && (size_t)nIndex < rects.size() ? rects[(size_t)nIndex] : CRect();
}

CString CStatusBar::GetPaneText(int nIndex) const {
    const auto& panes = m_pImpl->panes;
    return nIndex >= 0 && (size_t)nIndex < panes.size() ? panes[(size_t)nIndex].text : CString();
}

void CStatusBar::GetPaneText(int nIndex, CString& rString) const { rString = GetPaneText(nIndex); }

// Null counts as empty text. FALSE means only a bad index; an unchanged text returns TRUE without
// a repaint. With bUpdate FALSE the text is stored and shows at the next paint.
BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate) {
    auto& panes = m_pImpl->panes;
    if (nIndex < 0 || (size_t)nIndex >= panes.size()) return FALSE;
    Pane& p = panes[(size_t)nIndex];
    CString text(lpszNewText ? lpszNewText : "");
    if (p.text == text) return TRUE;
    p.text = text;
    if (bUpdate && m_hWnd) {
        CRect r;
        GetItemRect(nIndex, &r);
        InvalidateRect(&r, TRUE);
    }
    return TRUE;
}

// A bad index leaves the three outputs untouched, so callers should set them beforehand.
void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
    const auto& panes = m_pImpl->panes;
    if (nIndex < 0 || (size_t)nIndex >= panes.size()) return;
    nID = panes[(size_t)nIndex].nID;
    nStyle = panes[(size_t)nIndex].nStyle;
    cxWidth = panes[(size_t)nIndex].cxText;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
    auto& panes = m_pImpl->panes;
    if (nIndex < 0 || (size_t)nIndex >= panes.size()) return;
    Pane& p = panes[(size_t)nIndex];
    // A new width or a flipped SBPS_STRETCH bit (the XOR leaves the bits that differ) moves the
    // neighbours too, so the whole bar is repainted; otherwise the one pane is enough.
    bool relayout = p.cxText != cxWidth || ((p.nStyle ^ nStyle) & SBPS_STRETCH);
    p.nID = nID;
    p.nStyle = nStyle;
    p.cxText = cxWidth;
    if (!m_hWnd) return;
    if (relayout) {
        Invalidate();
    } else {
        CRect r;
        GetItemRect(nIndex, &r);
        InvalidateRect(&r, TRUE);
    }
}

UINT CStatusBar::GetPaneStyle(int nIndex) const {
    const auto& panes = m_pImpl->panes;
    return nIndex >= 0 && (size_t)nIndex < panes.size() ? panes[(size_t)nIndex].nStyle : 0;
}

// The comparison matters: update handlers come through here at idle time, mostly with the style
// the pane already has.
void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle) {
    auto& panes = m_pImpl->panes;
    if (nIndex < 0 || (size_t)nIndex >= panes.size() || panes[(size_t)nIndex].nStyle == nStyle) return;
    SetPaneInfo(nIndex, panes[(size_t)nIndex].nID, nStyle, panes[(size_t)nIndex].cxText);
}

// The pane's width stays as it is, so the icon takes its room from the text; widen the pane with
// SetPaneInfo if both must fit.
void CStatusBar::SetPaneIcon(int nIndex, HICON hIcon) {
    auto& panes = m_pImpl->panes;
    if (nIndex < 0 || (size_t)nIndex >= panes.size()) return;
    panes[(size_t)nIndex].icon = hIcon;
    if (m_hWnd) {
        CRect r;
        GetItemRect(nIndex, &r);
        InvalidateRect(&r, TRUE);
    }
}

HICON CStatusBar::GetPaneIcon(int nIndex) const {
    const auto& panes = m_pImpl->panes;
    return nIndex >= 0 && (size_t)nIndex < panes.size() ? panes[(size_t)nIndex].icon : nullptr;
}

// The height follows the font: text height without its internal leading, plus the inner borders,
// the pane edges and the bar's own borders. The width 32767 asks for as much as the frame can
// give.
CSize CStatusBar::CalcFixedLayout(BOOL, BOOL bHorz) {
    TEXTMETRIC tm {};
    HDC screen = ::GetDC(nullptr);
    if (CDC* dc = CDC::FromHandle(screen)) {
        CFont* old = dc->SelectObject(BarFont());
        dc->GetTextMetrics(&tm);
        if (old) dc->SelectObject(old);
    }
    ::ReleaseDC(nullptr, screen);
    CRect rect;
    // Starting from an empty rectangle, taking the borders off leaves a negative height, so
    // subtracting it adds them. With tmHeight 13, tmInternalLeading 2, SM_CYBORDER 1 and a rect
    // height of -2 the bar is 10 + 4 + 2 + 2 = 18 high.
    CalcInsideRect(rect, bHorz);
    CSize size(32767, tm.tmHeight - tm.tmInternalLeading - 1 + kBorders[1] * 2 + GetSystemMetrics(SM_CYBORDER) * 2 - rect.Height());
    if (size.cy < m_nMinHeight) size.cy = m_nMinHeight;
    return size;
}

void CStatusBar::OnSize(UINT nType, int cx, int cy) {
    CControlBar::OnSize(nType, cx, cy);
    Invalidate();  // the stretching pane and the grip move
}

LRESULT CStatusBar::OnNcHitTest(CPoint point) {
    LRESULT ht = CControlBar::OnNcHitTest(point);
    // Reporting the grip as the bottom right sizing corner makes a drag there resize instead of
    // click. The zone is as wide as the client area is high: in a bar of 800 by 20 it starts at x
    // = 780.
    if (ht == HTCLIENT && HasGripper()) {
        CRect client;
        GetClientRect(&client);
        CPoint p = point;
        ScreenToClient(&p);
        if (p.x >= client.right - client.Height()) return HTBOTTOMRIGHT;
    }
    return ht;
}

LRESULT CStatusBar::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The window's text is the text of the pane with id 0 (the frame's message text).
    switch (message) {
    // The text goes into the pane and is not passed on to the base class. The result is -1 when
    // there is no pane with id 0.
    case WM_SETTEXT: {
        int i = CommandToIndex(0);
        if (i < 0) return -1;
        return SetPaneText(i, reinterpret_cast<LPCTSTR>(lParam)) ? 0 : -1;
    }
    case WM_GETTEXT: {
        int i = CommandToIndex(0);
        if (!lParam || !wParam) return 0;
        CopyGbk(reinterpret_cast<char*>(lParam), wParam, i < 0 ? "" : GetPaneText(i).c_str());
        // Counts what ended up in the caller's buffer, which can be shorter than the pane's text.
        return (LRESULT)strlen(reinterpret_cast<char*>(lParam));
    }
    case WM_GETTEXTLENGTH: {
        int i = CommandToIndex(0);
        return i < 0 ? 0 : GetPaneText(i).GetLength();
    }
    default: return CControlBar::DefWindowProc(message, wParam, lParam);
    }
}

// ---- Drawing -------------------------------------------------------------------------------

void CStatusBar::DoPaint(CDC* pDC) {
    CalcPaneRects();
    const auto& panes = m_pImpl->panes;
    const auto& rects = m_pImpl->rects;
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), hilite = GetSysColor(COLOR_BTNHIGHLIGHT);
    CFont* old = pDC->SelectObject(BarFont());
    int oldMode = pDC->SetBkMode(TRANSPARENT);
    COLORREF oldColor = pDC->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    for (size_t i = 0; i < panes.size(); ++i) {
        const Pane& p = panes[i];
        CRect r = rects[i];
        if (r.IsRectEmpty()) continue;
        // Shadow at the top left looks sunken, highlight there looks raised; SBPS_POPOUT swaps the
        // two.
        if (!(p.nStyle & SBPS_NOBORDERS)) {
            if (p.nStyle & SBPS_POPOUT) pDC->Draw3dRect(&r, hilite, shadow);
            else pDC->Draw3dRect(&r, shadow, hilite);
        }
        CRect inner = r;
        inner.DeflateRect(1, 1);
        if (p.nStyle & SBPS_OWNERDRAW) {
            // The parent is asked first; it reflects the drawing back here (DrawItem).
            DRAWITEMSTRUCT dis {};
            dis.CtlType = ODT_STATIC;
            dis.CtlID = (UINT)GetDlgCtrlID();
            dis.itemID = (UINT)i;
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = (p.nStyle & SBPS_DISABLED) ? ODS_DISABLED : 0;
            dis.hwndItem = m_hWnd;
            dis.hDC = pDC->m_hDC;
            dis.rcItem = inner;
            // Points into the pane's own string, so it is good only during this drawing call; code
            // that needs the text later must copy it.
            dis.itemData = reinterpret_cast<ULONG_PTR>(p.text.c_str());
            // Saving the DC confines the clip to this pane and also undoes whatever fonts, pens or
            // colours the drawing code leaves selected.
            int saved = pDC->SaveDC();
            pDC->IntersectClipRect(&inner);
            CWnd* parent = GetParent();
            // DrawItem is called directly only if there is no parent or the parent answers zero,
            // so a pane the parent handled is not drawn twice.
            if (!parent || !parent->SendMessage(WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis))) DrawItem(&dis);
            pDC->RestoreDC(saved);
            continue;
        }
        CRect text = inner;
        text.left += 2;
        if (p.icon) {
            // As the common control draws it: square, as high as the pane's inside.
            int cy = inner.Height();
            DrawIconEx(pDC->m_hDC, text.left, inner.top, p.icon, cy, cy, 0, nullptr, DI_NORMAL);
            text.left += cy + 2;
        }
        if (!(p.nStyle & SBPS_DISABLED) && !p.text.IsEmpty())  // a disabled pane shows no text
            pDC->DrawText(p.text, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    pDC->SetTextColor(oldColor);
    pDC->SetBkMode(oldMode);
    if (old) pDC->SelectObject(old);
    if (HasGripper()) {
        // The size grip: three diagonal ridges in the bottom right corner.
        CRect client;
        GetClientRect(&client);
        int size = client.Height();
        CPen light(PS_SOLID, 1, hilite), dark(PS_SOLID, 1, shadow);
        CPen* oldPen = pDC->SelectObject(&dark);
        // Each ridge is a dark line with a light one a pixel further from the corner, four pixels
        // apart; a height of 16 gives k = 3, 7 and 11.
        for (int k = 3; k < size - 2; k += 4) {
            for (int j = 0; j < 2; ++j) {
                pDC->SelectObject(j ? &light : &dark);
                int off = k + j;
                pDC->MoveTo(client.right - 1, client.bottom - 1 - off);
                pDC->LineTo(client.right - 1 - off, client.bottom - 1);
            }
        }
        // The local pens must be out of the DC before they are destroyed at the end of this block.
        pDC->SelectObject(oldPen);
    }
}

// Does nothing by default, so an owner-drawn pane that neither a subclass nor the parent paints
// shows just its border.
void CStatusBar::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CStatusBar::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message != WM_DRAWITEM) return CControlBar::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    return TRUE;
}

// The loop counter lives in the state because Enable, SetCheck and SetText find their pane through
// m_nIndex.
void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL) {
    CStatusCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = (UINT)GetCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
        state.m_nID = GetItemID((int)state.m_nIndex);
        if (CWnd::OnCmdMsg(state.m_nID, (int)CN_UPDATE_COMMAND_UI, &state, nullptr)) continue;  // the bar's own
        state.DoUpdate(pTarget, FALSE);  // panes are never disabled for want of a handler
    }
}
