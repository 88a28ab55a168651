/*
 * Keeps the panes in one array, m_Panes, which the setters change and OnPaint draws. Setters only
 * store and invalidate; nothing is drawn outside OnPaint. CalcPaneRects works out the layout
 * afresh for painting, invalidating and hit testing, so the three agree. Create must come before
 * SetIndicators, which measures texts with the window's DC and the font Create looked up.
 * CInfoStatusBar adds a one-second clock, icon panes and three panes sharing the spare width, and
 * replaces the text drawing for specially marked texts.
 */
#include "shell/StatusBar.h"

#include <cstring>
#include <ctime>

#include "market/AppMessages.h"
#include "market/SysControl.h"
#include "platform/afx/App.h"
#include "platform/core/Clock.h"
#include "platform/core/Resources.h"
#include "platform/gdi/DC.h"
#include "platform/wm/Cursor.h"
#include "shell/CarePanes.h"
#include "trading/book/TradeGlobals.h"

// Zero until the first tick, then set each second by CInfoStatusBar::OnTimer, even if the bar has
// no clock pane.
int g_ClockHour = 0, g_ClockMinute = 0, g_ClockSecond = 0;

namespace {

// The borders a status control keeps above and below its text.
constexpr int kControlVertBorder = 2;
constexpr int kBackColourId = 85;
constexpr int kTextColourId = 32;
constexpr int kBorderColourId = 34;
constexpr int kFontId = 24;

// The update of a pane: enabling, checking (raised) and its text.
class CPaneCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        // Tells the command routing that a handler has set the state, so it applies no default of
        // its own.
        m_bEnableChanged = TRUE;
        auto* pBar = static_cast<CNewStatusBar*>(m_pOther);
        StatusPane& pane = pBar->m_Panes[(int)m_nIndex];
        UINT style = bOn ? pane.nStyle & ~PANE_DISABLED : pane.nStyle | PANE_DISABLED;
        // Update handlers run often, so SetPaneInfo is called only when the style really changes;
        // otherwise the pane would be redrawn each time.
        if (style != pane.nStyle) pBar->SetPaneInfo((int)m_nIndex, pane.nID, style, pane.cxText);
    }
    void SetCheck(int nCheck) override {
        auto* pBar = static_cast<CNewStatusBar*>(m_pOther);
        StatusPane& pane = pBar->m_Panes[(int)m_nIndex];
        // A checked pane is shown as raised; for icon panes the same bit chooses the icon in
        // DrawPane.
        UINT style = nCheck ? pane.nStyle | PANE_RAISED : pane.nStyle & ~PANE_RAISED;
        if (style != pane.nStyle) pBar->SetPaneInfo((int)m_nIndex, pane.nID, style, pane.cxText);
    }
    void SetText(LPCTSTR lpszText) override {
        static_cast<CNewStatusBar*>(m_pOther)->SetPaneText((int)m_nIndex, lpszText);
    }
};

}  // namespace

IMPLEMENT_DYNAMIC(CNewStatusBar, CControlBar)
IMPLEMENT_DYNAMIC(CInfoStatusBar, CNewStatusBar)

CNewStatusBar::CNewStatusBar() {
    m_cxLeftBorder = 0;
    m_cxRightBorder = 0;
    m_cyTopBorder = 2;
    m_cyBottomBorder = 0;
}

CNewStatusBar::~CNewStatusBar() = default;

CFont* CNewStatusBar::BarFont() const {
    if (CFont* pFont = m_hFont ? CFont::FromHandle(m_hFont) : nullptr) return pFont;
    return CFont::FromHandle((HFONT)GetStockObject(SYSTEM_FONT));
}

BOOL CNewStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    // The bar's border bits are kept here for DrawBarBorders. The window starts with an empty
    // rectangle, as the frame's layout gives it its size through CalcFixedLayout.
    m_dwStyle = dwStyle & CBRS_ALL;
    m_crBack = GetColor(kBackColourId);
    CFont* pFont = ::GetFont(kFontId);
    m_hFont = pFont ? (HFONT)*pFont : nullptr;
    CRect rect(0, 0, 0, 0);
    return CWnd::Create(AFX_WNDCONTROLBAR, nullptr, (dwStyle & 0xFFBF004Eu) | 0x4E | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CNewStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
    m_Panes.RemoveAll();
    CClientDC dc(this);
    CFont* pOld = dc.SelectObject(BarFont());
    BOOL ok = TRUE;
    for (int i = 0; i < nIDCount; ++i) {
        // Flag 1 marks the text as not yet drawn; OnPaint clears it.
        StatusPane pane { lpIDArray[i], 0, 0, 1, CString() };
        if (pane.nID != 0) {
            // A pane without its string stays empty rather than leaving the bar without the rest.
            if (pane.strText.LoadString(pane.nID)) pane.cxText = dc.GetTextExtent(pane.strText).cx;
            else ok = FALSE;
        } else {
            // A pane with id 0 has no string to measure and gets a quarter of the screen width,
            // 480 on a 1920 pixel screen. If it is also the first pane, it stretches and has no
            // border.
            pane.cxText = GetSystemMetrics(SM_CXSCREEN) / 4;
            if (i == 0) pane.nStyle |= PANE_STRETCH | PANE_NOBORDERS;
        }
        m_Panes.Add(pane);
    }
    dc.SelectObject(pOld);
    Invalidate();
    return ok;
}

BOOL CNewStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate) {
    if (nIndex < 0 || nIndex >= m_Panes.GetSize()) return FALSE;
    StatusPane& pane = m_Panes[nIndex];
    CString text = lpszNewText ? lpszNewText : "";
    // Only the first pane drives m_bSimple: set while its text is empty, cleared otherwise.
    if (nIndex == 0) m_bSimple = text.IsEmpty();
    // An unchanged text costs no repaint, unless an earlier call with bUpdate FALSE left flag 1
    // set. That call stored the text without invalidating, so a repeat with the same text must
    // still get through.
    if (pane.strText == text && !(pane.nFlags & 1)) return TRUE;
    pane.strText = text;
    if (bUpdate) {
        CRect rect;
        GetPaneRect(nIndex, &rect);
        InvalidateRect(&rect, FALSE);
        pane.nFlags &= ~1u;
    } else {
        pane.nFlags |= 1;
    }
    return TRUE;
}

CString CNewStatusBar::GetPaneText(int nIndex) const {
    return nIndex >= 0 && nIndex < m_Panes.GetSize() ? m_Panes[nIndex].strText : CString();
}

void CNewStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
    if (nIndex < 0 || nIndex >= m_Panes.GetSize()) return;
    StatusPane& pane = m_Panes[nIndex];
    // A change of width or of the stretch bit can move other panes, so the whole bar is
    // invalidated. Any other style change touches only this pane's rectangle.
    bool relayout = ((pane.nStyle ^ nStyle) & PANE_STRETCH) || pane.cxText != cxWidth;
    bool redraw = pane.nStyle != nStyle;
    pane.nID = nID;
    pane.nStyle = nStyle;
    pane.cxText = cxWidth;
    if (relayout) {
        Invalidate(FALSE);
    } else if (redraw) {
        CRect rect;
        GetPaneRect(nIndex, &rect);
        InvalidateRect(&rect, FALSE);
    }
}

// The index must be valid; the caller checks it, for instance through CommandToIndex.
void CNewStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
    const StatusPane& pane = m_Panes[nIndex];
    nID = pane.nID;
    nStyle = pane.nStyle;
    cxWidth = pane.cxText;
}

// Returns the first match when ids repeat, as 0 may, and -1 when there is none.
int CNewStatusBar::CommandToIndex(UINT nIDFind) const {
    for (int i = 0; i < m_Panes.GetSize(); ++i)
        if (m_Panes[i].nID == nIDFind) return i;
    return -1;
}

UINT CNewStatusBar::GetItemID(int nIndex) const {
    return nIndex >= 0 && nIndex < m_Panes.GetSize() ? m_Panes[nIndex].nID : 0;
}

void CNewStatusBar::CalcPaneRects(CArray<CRect>& rects) const {
    CRect inside;
    GetClientRect(&inside);
    CalcInsideRect(inside, TRUE);
    // The gap is added once because the last pane has none after it. With 500 pixels inside, a gap
    // of 2, no right border and texts of 100, 50 and 16, free is 502 - 106 - 56 - 22 = 318. If the
    // first pane stretches, the panes lie at 0..422, 424..478 and 480..500.
    int free = inside.Width() + m_cxGap - m_cxRightBorder;
    for (const StatusPane& pane : m_Panes) free -= pane.cxText + m_cxGap + 4;
    bool stretched = false;
    int x = inside.left;
    rects.RemoveAll();
    for (const StatusPane& pane : m_Panes) {
        int cx = pane.cxText + 4;
        // Only the first stretching pane gets the spare width. When there is none, panes keep
        // their width and may run past the right edge.
        if ((pane.nStyle & PANE_STRETCH) && !stretched && free > 0) {
            cx += free;
            stretched = true;
        }
        rects.Add(CRect(x, inside.top, x + cx, inside.bottom));
        x += cx + m_cxGap;
    }
}

void CNewStatusBar::GetPaneRect(int nIndex, LPRECT lpRect) const {
    CArray<CRect> rects;
    CalcPaneRects(rects);
    *lpRect = nIndex >= 0 && nIndex < rects.GetSize() ? rects[nIndex] : CRect(0, 0, 0, 0);
}

// Returns -1 in the gaps between panes as well as outside the bar, so clicks there do nothing.
int CNewStatusBar::PaneFromPoint(int x, int y) const {
    CArray<CRect> rects;
    CalcPaneRects(rects);
    for (int i = 0; i < rects.GetSize(); ++i)
        if (rects[i].PtInRect(CPoint(x, y))) return i;
    return -1;
}

CSize CNewStatusBar::CalcFixedLayout(BOOL, BOOL) {
    CClientDC dc(const_cast<CNewStatusBar*>(this));
    CFont* pOld = dc.SelectObject(BarFont());
    TEXTMETRIC tm {};
    dc.GetTextMetrics(&tm);
    dc.SelectObject(pOld);
    // With a text height of 16, internal leading 3, a system border of 1 and the top border of 2,
    // this gives 16 + 6 + 2 - 3 - 1 = 20.
    int cy = tm.tmHeight + 2 * (GetSystemMetrics(SM_CYBORDER) + kControlVertBorder) + m_cyTopBorder + m_cyBottomBorder
             - tm.tmInternalLeading - 1;
    if (cy < m_nMinHeight) cy = m_nMinHeight;
    // The width asks for as much as there is; the frame's layout cuts it to the room available.
    return CSize(32767, cy);
}

void CNewStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL) {
    CPaneCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = (UINT)m_Panes.GetSize();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
        state.m_nID = m_Panes[(int)state.m_nIndex].nID;
        // FALSE keeps a pane enabled when nothing handles its id; the caller's own flag is
        // ignored.
        state.DoUpdate(pTarget, FALSE);
    }
}

void CNewStatusBar::OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) {
    if ((dwOldStyle ^ dwNewStyle) & CBRS_BORDER_ANY) {
        // Borders take up room, so the frame must lay out its bars again.
        if (CFrameWnd* pFrame = GetParentFrame()) pFrame->RecalcLayout();
    }
}

LRESULT CNewStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETTEXT: {
        // The pane is found by its id 0, not by its position.
        const int i = CommandToIndex(0);
        if (i < 0) return FALSE;
        return SetPaneText(i, reinterpret_cast<LPCTSTR>(lParam));
    }
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam) return 0;
        const CString text = GetPaneText(CommandToIndex(0));
        auto* out = reinterpret_cast<char*>(lParam);
        // wParam counts the terminating zero: a buffer of 10 takes at most 9 characters of the
        // text. A size of 0 was turned away above, as it would give a length of -1.
        const int n = text.GetLength() < (int)wParam - 1 ? text.GetLength() : (int)wParam - 1;
        std::memcpy(out, text.c_str(), (size_t)n);
        out[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH:
        return GetPaneText(CommandToIndex(0)).GetLength();
    case WM_SETFONT:
        // A new font is a new height.
        m_hFont = reinterpret_cast<HFONT>(wParam);
        if (CFrameWnd* pFrame = GetParentFrame()) pFrame->RecalcLayout();
        if (LOWORD(lParam)) Invalidate();
        return 0;
    case WM_NCHITTEST:
        // The bar has no size grip of its own.
        return HTCLIENT;
    default:
        return CControlBar::WindowProc(message, wParam, lParam);
    }
}

// OnPaint covers the whole client area, so erasing first would only flicker.
BOOL CNewStatusBar::OnEraseBkgnd(CDC*) { return TRUE; }

void CNewStatusBar::OnPaint() {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty()) return;
    // Read again at each paint, so a changed colour shows without creating the bar anew.
    if (GetColor(kBackColourId) != m_crBack) m_crBack = GetColor(kBackColourId);

    // Painted off screen and copied in one block, so the clock does not flicker.
    CDC mem;
    mem.CreateCompatibleDC(&paint);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
    CBitmap* pOldBitmap = mem.SelectObject(&bitmap);
    mem.FillSolidRect(&client, m_crBack);
    DrawBarBorders(&mem, client);

    CArray<CRect> rects;
    CalcPaneRects(rects);
    for (int i = 0; i < m_Panes.GetSize(); ++i) {
        // Rectangles run from left to right, so every pane after this one is out of sight too.
        if (rects[i].left >= client.right) break;
        DrawPane(&mem, rects[i], m_Panes[i].strText, m_Panes[i].nStyle);
        m_Panes[i].nFlags &= ~1u;
    }
    paint.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
    // The bitmap is destroyed before the DC, and GDI can't delete a bitmap that is still selected,
    // so the old one goes back first.
    mem.SelectObject(pOldBitmap);
}

void CNewStatusBar::DrawBarBorders(CDC* pDC, const CRect& rect) {
    if (!(m_dwStyle & CBRS_BORDER_ANY)) return;
    CPen pen(PS_SOLID, 1, GetColor(kBorderColourId));
    CPen* pOld = pDC->SelectObject(&pen);
    if (m_dwStyle & CBRS_BORDER_LEFT) { pDC->MoveTo(rect.left, rect.top); pDC->LineTo(rect.left, rect.bottom); }
    if (m_dwStyle & CBRS_BORDER_TOP) { pDC->MoveTo(rect.left, rect.top); pDC->LineTo(rect.right, rect.top); }
    // A line on rect.right or rect.bottom would fall outside the client area, hence the - 1.
    if (m_dwStyle & CBRS_BORDER_RIGHT) { pDC->MoveTo(rect.right - 1, rect.top); pDC->LineTo(rect.right - 1, rect.bottom); }
    if (m_dwStyle & CBRS_BORDER_BOTTOM) { pDC->MoveTo(rect.left, rect.bottom - 1); pDC->LineTo(rect.right, rect.bottom - 1); }
    pDC->SelectObject(pOld);
}

void CNewStatusBar::DrawPane(CDC* pDC, const CRect& rect, const CString& text, UINT nStyle) {
    CRect inner = rect;
    if (!(nStyle & PANE_NOBORDERS)) {
        COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
        if (nStyle & PANE_RAISED) pDC->Draw3dRect(&rect, light, shadow);
        else pDC->Draw3dRect(&rect, shadow, light);
        inner.DeflateRect(1, 1);
    }
    if (nStyle & PANE_FILLED) pDC->FillSolidRect(&inner, m_crBack);
    CRect textRect = rect;
    textRect.DeflateRect(2, (nStyle & PANE_FILLED) ? 0 : 1);

    if (nStyle & PANE_ICON) {
        // The icon named by the text; its down variant while the link is not checked up.
        CString name = text;
        // A raised pane uses the bare name. Unraised, "CommTrade" becomes COMMTRADEN while
        // g_TradeLinkDown is not set and COMMTRADED when it is; any other name gets the D. An icon
        // that can't be loaded leaves the pane empty.
        if (!(nStyle & PANE_RAISED)) name += (name.CompareNoCase("CommTrade") == 0 && !g_TradeLinkDown) ? "N" : "D";
        name.MakeUpper();
        if (HICON hIcon = ::LoadIcon(AfxGetResourceHandle(), name)) pDC->DrawIcon(textRect.left, textRect.top, hIcon);
        return;
    }
    DrawPaneText(pDC, textRect, text, nStyle);
}

void CNewStatusBar::DrawPaneText(CDC* pDC, const CRect& rect, const CString& text, UINT nStyle) {
    CFont* pOld = pDC->SelectObject(BarFont());
    DrawTextItem(pDC, rect, text, nStyle, DT_SINGLELINE | DT_VCENTER);
    pDC->SelectObject(pOld);
}

void CNewStatusBar::DrawTextItem(CDC* pDC, const CRect& rect, const CString& text, UINT nStyle, UINT nFormat) {
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor((nStyle & PANE_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : GetColor(kTextColourId));
    // DrawText takes a rectangle it may modify, so it gets a copy.
    CRect r = rect;
    pDC->DrawText(text, &r, nFormat);
}

void CNewStatusBar::OnLButtonDown(UINT, CPoint point) {
    int i = PaneFromPoint(point.x, point.y);
    // A click counts as the command with the pane's id, sent to the parent as a menu choice would
    // be.
    if (i >= 0) GetParent()->SendMessage(WM_COMMAND, m_Panes[i].nID, 0);
}

void CNewStatusBar::OnRButtonDown(UINT, CPoint point) {
    int i = PaneFromPoint(point.x, point.y);
    if (i >= 0) GetParent()->SendMessage(WM_FRAME_COMMAND, 201, (LPARAM)m_Panes[i].nID);
}

BOOL CInfoStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    if (!CNewStatusBar::Create(pParentWnd, dwStyle, nID)) return FALSE;
    // The timer needs the window, so it starts only after the base has created it.
    SetTimer(CLOCK_TIMER_ID, 1000);
    return TRUE;
}

BOOL CInfoStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
    if (!CNewStatusBar::SetIndicators(lpIDArray, nIDCount)) return FALSE;
    // The market-link and trade-link panes show icons.
    for (UINT id : { 59149u, 59150u }) {
        // Must follow the base call, which rebuilds the panes and would drop the style. The text
        // names the icon, so its measured width is replaced by 16.
        int i = CommandToIndex(id);
        if (i >= 0) SetPaneInfo(i, id, m_Panes[i].nStyle | PANE_ICON, 16);
    }
    return TRUE;
}

void CInfoStatusBar::DrawPaneText(CDC* pDC, const CRect& rect, const CString& text, UINT nStyle) {
    // A first byte below 7 marks a text for DrawCarePaneText. The cast to BYTE matters: where char
    // is signed, a Chinese lead byte such as 0xB7 would be -73 and pass the test by mistake.
    if (!text.IsEmpty() && (BYTE)text[0] < 7) {
        DrawCarePaneText(this, pDC, rect, text.c_str());
        return;
    }
    CNewStatusBar::DrawPaneText(pDC, rect, text, nStyle);
}

void CInfoStatusBar::SetPaneContent(UINT nID, int nValue, int nArg) {
    const int i = CommandToIndex(nID);
    // An unknown id gives -1 and goes to SetPaneContentAt like the panes after the care panes.
    if (i >= 0 && i < CARE_PANE_COUNT) FormatCarePaneText(this, nID, nValue, nArg);
    else SetPaneContentAt(i, nValue, nArg);
}

// Does nothing at this level; a derived bar can override it.
void CInfoStatusBar::SetPaneContentAt(int, int, int) {}

void CInfoStatusBar::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != CLOCK_TIMER_ID) {
        CNewStatusBar::OnTimer(nIDEvent);
        return;
    }
    struct tm now {};
    platform::LocalTime(platform::Now(), &now);
    // Stored before the pane is looked up, so the globals keep time without a clock pane.
    g_ClockHour = now.tm_hour;
    g_ClockMinute = now.tm_min;
    g_ClockSecond = now.tm_sec;
    int i = CommandToIndex(59142);
    if (i < 0) return;
    CString text;
    text.Format("%02d:%02d:%02d", g_ClockHour, g_ClockMinute, g_ClockSecond);
    SetPaneText(i, text);
}

void CInfoStatusBar::OnClose() {
    KillTimer(CLOCK_TIMER_ID);
    CNewStatusBar::OnClose();
}

void CInfoStatusBar::LayoutCarePanes(int cx) {
    if (cx <= 10 || m_Panes.GetSize() < 3) return;
    int left = m_cxGap + cx - m_cxRightBorder;
    // Each pane takes its text plus 4 pixels and a gap. For cx = 1000, a gap of 2, no right border
    // and fixed panes of 16 and 60, left is 1002 - 22 - 66 = 914 and each care pane gets (914 - 6
    // - 12) / 3 = 298.
    for (int i = 3; i < m_Panes.GetSize(); ++i) left -= m_Panes[i].cxText + m_cxGap + 4;
    int each = (left - 3 * m_cxGap - 12) / 3;
    // A frame too narrow for the fixed panes leaves the care panes empty, never negative.
    if (each < 0) each = 0;
    // Written straight to the panes without invalidating, which is why OnSize repaints the whole
    // bar.
    for (int i = 0; i < 3; ++i) m_Panes[i].cxText = each;
}

void CInfoStatusBar::OnSize(UINT nType, int cx, int cy) {
    LayoutCarePanes(cx);
    CNewStatusBar::OnSize(nType, cx, cy);
    Invalidate(FALSE);
}

// Windows delivers the first press as a normal button-down, so the parent gets that pane's
// WM_COMMAND before this message.
void CInfoStatusBar::OnLButtonDblClk(UINT, CPoint point) {
    int i = PaneFromPoint(point.x, point.y);
    if (i >= 0) GetParent()->SendMessage(WM_FRAME_COMMAND, 200, (LPARAM)m_Panes[i].nID);
}
