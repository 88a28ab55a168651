// Docking: the dock bars at the frame's edges, floating bars in their tool windows, showing and
// hiding bars, and the bar layout kept in the profile.
#include "platform/afx/DockBar.h"

#include "platform/afx/App.h"

// Keeps a frame's bars in rows along its edges or in small floating windows, and moves them
// between the two. A dock holds its bars in one array where nulls mark the row ends; docking edits
// the array and then asks the frame for a layout, which measures the rows, takes their thickness
// from the client area and places the bars. A floating bar sits in a dock inside its own tool
// window, so the same docking call serves both cases. A bar's m_pDockBar has to agree with the
// array that holds it, so DockControlBar and RemoveControlBar change both. Restoring a saved
// layout needs the bars and docks to exist already.
IMPLEMENT_DYNAMIC(CDockBar, CControlBar)
IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
    ON_MESSAGE(WM_SIZEPARENT, &CDockBar::OnSizeParent)
END_MESSAGE_MAP()

namespace {

// The dock bars in the order the frame makes and lays them out.
const struct {
    UINT id;
    // Carries a border bit beside the side, e.g. CBRS_TOP is 0x2000 | 0x0800 = 0x2800, so it has
    // to be masked with CBRS_ALIGN_ANY before sides are compared.
    DWORD style;
} kDockBars[4] = {
    {AFX_IDW_DOCKBAR_TOP, CBRS_TOP},
    {AFX_IDW_DOCKBAR_BOTTOM, CBRS_BOTTOM},
    {AFX_IDW_DOCKBAR_LEFT, CBRS_LEFT},
    {AFX_IDW_DOCKBAR_RIGHT, CBRS_RIGHT},
};

// The docked bars that show, row by row: onBar with each one's size as docked along `horz`
// (or down), then onRowEnd after each row.
template <class OnBar, class OnRowEnd>
void ForEachDockedRow(const CPtrArray& bars, bool horz, OnBar onBar, OnRowEnd onRowEnd) {
    // Index 0 is the leading null, so the first row starts at 1. For [null, A, B, null, C, null]
    // the calls are A, B, row end, C, row end; an array with just the leading null gives no calls
    // at all.
    int i = 1;
    while (i < bars.GetSize()) {
        for (; i < bars.GetSize() && bars[i]; ++i) {
            auto* bar = static_cast<CControlBar*>(bars[i]);
            // A hidden bar keeps its place in the array but is not measured, so it takes no room
            // and returns to the same spot when shown.
            if (bar->IsVisible()) onBar(bar, bar->CalcDynamicLayout(-1, horz ? (LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK));
        }
        // Runs even for a row whose bars are all hidden. The callers' extent is then 0, so such a
        // row adds no thickness.
        onRowEnd();
        ++i;  // past the row's end
    }
}

}  // namespace

// ---- CDockBar ------------------------------------------------------------------------------

CDockBar::CDockBar(BOOL bFloating) : m_bFloating(bFloating) {
    m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
    // The leading null lets every row lie between two nulls. RemoveControlBar relies on it when it
    // compares entry k with k - 1.
    m_arrBars.Add(nullptr);
}

BOOL CDockBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    // Keeps just the bar bits and drops window styles mixed into dwStyle; the window's own styles
    // are fixed in the call below. WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP (0x50002000) becomes
    // 0x2000, and 0x2001 once a floating dock adds CBRS_FLOATING.
    m_dwStyle = dwStyle & CBRS_ALL;
    if (m_bFloating) m_dwStyle |= CBRS_FLOATING;
    return CWnd::Create(AFX_WNDCONTROLBAR, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                        CRect(0, 0, 0, 0), pParentWnd, nID, nullptr);
}

int CDockBar::FindBar(CControlBar* pBar) const {
    for (int i = 0; i < m_arrBars.GetSize(); ++i) {
        if (m_arrBars[i] == pBar) return i;
    }
    return -1;
}

// Skips the row ends but counts hidden bars too, so a floating window whose bar is merely hidden
// is not taken for an empty one.
int CDockBar::GetDockedCount() const {
    int n = 0;
    for (int i = 0; i < m_arrBars.GetSize(); ++i) n += m_arrBars[i] != nullptr;
    return n;
}

int CDockBar::GetDockedVisibleCount() const {
    int n = 0;
    for (int i = 0; i < m_arrBars.GetSize(); ++i) {
        auto* bar = static_cast<CControlBar*>(m_arrBars[i]);
        if (bar && bar->IsVisible()) ++n;
    }
    return n;
}

void CDockBar::DockControlBar(CControlBar* pBar, LPCRECT lpRect) {
    if (!pBar) return;
    // The bar leaves its old place before an insertion index is worked out. Removing it later
    // would shift the entries and make the index wrong, and a bar moved within this dock could be
    // matched against itself.
    if (pBar->m_pDockBar && pBar->m_pDockBar != this) pBar->m_pDockBar->RemoveControlBar(pBar);
    else if (pBar->m_pDockBar == this) RemoveControlBar(pBar);
    // The row the rectangle's top-left falls in, or a new last row.
    int insertAt = -1;
    // lpRect is in screen coordinates and only its top-left corner counts. A floating dock ignores
    // it and appends.
    if (lpRect && !m_bFloating) {
        CPoint p(lpRect->left, lpRect->top);
        ScreenToClient(&p);
        bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
        for (int i = 1; i < m_arrBars.GetSize(); ++i) {
            auto* bar = static_cast<CControlBar*>(m_arrBars[i]);
            if (!bar || !bar->IsVisible()) continue;
            CRect r;
            bar->GetWindowRect(&r);
            ScreenToClient(&r);
            // A row is found through the first visible bar whose thickness spans the point: y in a
            // horizontal dock, x in a vertical one. The far edge is excluded, so a point on the
            // border of two touching rows belongs to the later one.
            bool inRow = horz ? (p.y >= r.top && p.y < r.bottom) : (p.x >= r.left && p.x < r.right);
            if (!inRow) continue;
            // Within the row, before the first bar that starts beyond the point.
            int j = i;
            // With bars starting at x = 0 and x = 200 and a point at 120, the loop stops at the
            // second bar and the new one goes between them. If no bar starts beyond the point, j
            // stops on the row's null, and inserting there still leaves the null as the row's end.
            while (j < m_arrBars.GetSize() && m_arrBars[j]) {
                auto* b = static_cast<CControlBar*>(m_arrBars[j]);
                CRect rb;
                b->GetWindowRect(&rb);
                ScreenToClient(&rb);
                if (horz ? rb.left > p.x : rb.top > p.y) break;
                ++j;
            }
            insertAt = j;
            break;
        }
    }
    // A new row is the bar plus its own closing null, which keeps the array ending in a null.
    if (insertAt < 0) {
        m_arrBars.Add(pBar);
        m_arrBars.Add(nullptr);
    } else {
        m_arrBars.InsertAt(insertAt, pBar);
    }
    // An edge dock forces its own side on the bar. A floating dock keeps the side the bar had, so
    // that a later DockControlBar without a dock can find that side again; a bar with no side gets
    // top.
    DWORD side = m_bFloating ? (pBar->m_dwStyle & CBRS_ALIGN_ANY) : (m_dwStyle & CBRS_ALIGN_ANY);
    if (!side) side = CBRS_ALIGN_TOP;
    DWORD style = (pBar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | side | (m_bFloating ? CBRS_FLOATING : 0);
    pBar->m_pDockBar = this;
    // Recorded for edge docks only, so while the bar floats this still names the edge it came
    // from. SaveBarState writes it for floating bars.
    if (!m_bFloating) pBar->m_nLastDockBarID = (UINT)GetDlgCtrlID();
    pBar->SetBarStyle(style);
    if (pBar->GetParent() != this) pBar->SetParent(this);
    if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout();
}

BOOL CDockBar::RemoveControlBar(CControlBar* pBar) {
    int i = FindBar(pBar);
    if (i < 0) return FALSE;
    m_arrBars.RemoveAt(i);
    // Empty rows go with their last bar.
    for (int k = 1; k < m_arrBars.GetSize();) {
        // Two nulls in a row mean an empty row. Taking the only bar out of [null, A, null] leaves
        // [null, null], which shrinks to [null]. k stays put after a removal because the next
        // entry has moved into its place.
        if (!m_arrBars[k] && !m_arrBars[k - 1]) m_arrBars.RemoveAt(k);
        else ++k;
    }
    if (pBar->m_pDockBar == this) pBar->m_pDockBar = nullptr;
    if (m_hWnd) {
        // The layout is delayed here, as DockControlBar often adds the bar elsewhere straight away
        // and lays out then.
        if (CFrameWnd* frame = GetParentFrame()) frame->DelayRecalcLayout();
    }
    return TRUE;
}

void CDockBar::LayoutBars(const CRect& client) {
    bool horz = m_bFloating || (m_dwStyle & CBRS_ORIENT_HORZ);
    if (m_bFloating) {
        // The floating bar fills its window.
        for (int i = 0; i < m_arrBars.GetSize(); ++i) {
            auto* bar = static_cast<CControlBar*>(m_arrBars[i]);
            if (bar && bar->IsVisible()) bar->MoveWindow(&client);
        }
        return;
    }
    int pos = 0, along = 0, extent = 0;
    ForEachDockedRow(
        m_arrBars, horz,
        [&](CControlBar* bar, CSize sz) {
            if (horz) {
                // A bar that passes the end of the dock is cut to what is left, down to 0. In a
                // client 300 wide, bars of 200 and 150 get 200 and 100.
                sz.cx = std::min<LONG>(sz.cx, std::max(0, client.Width() - along));
                bar->MoveWindow(along, pos, sz.cx, sz.cy);
                along += sz.cx;
                extent = std::max<int>(extent, sz.cy);
            } else {
                sz.cy = std::min<LONG>(sz.cy, std::max(0, client.Height() - along));
                bar->MoveWindow(pos, along, sz.cx, sz.cy);
                along += sz.cy;
                extent = std::max<int>(extent, sz.cx);
            }
        },
        [&] {
            // The next row starts below the thickest bar of this one: heights 26 and 30 move pos
            // on by 30.
            pos += extent;
            along = extent = 0;
        });
}

CSize CDockBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    if (m_bFloating) {
        // The size of a floating dock is that of its first visible bar, at the width it last used.
        for (int i = 0; i < m_arrBars.GetSize(); ++i) {
            auto* bar = static_cast<CControlBar*>(m_arrBars[i]);
            if (bar && bar->IsVisible()) return bar->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH);
        }
        return CSize(0, 0);
    }
    // Rows across the edge, each as thick as its thickest bar.
    int total = 0, longest = 0, along = 0, extent = 0;
    // Must measure rows as LayoutBars places them, which is why both go through ForEachDockedRow.
    // Rows of 200x26 with 150x30, then 100x24, give total 30 + 24 = 54 and longest 350.
    ForEachDockedRow(
        m_arrBars, bHorz,
        [&](CControlBar*, CSize sz) {
            along += bHorz ? sz.cx : sz.cy;
            extent = std::max<int>(extent, bHorz ? sz.cy : sz.cx);
        },
        [&] {
            total += extent;
            longest = std::max(longest, along);
            along = extent = 0;
        });
    // Checked before stretching, so a dock with nothing to show takes no strip of the edge even
    // when asked for its full length.
    if (total == 0) return CSize(0, 0);
    if (bHorz) return CSize(bStretch ? 32767 : longest, total);
    return CSize(total, bStretch ? 32767 : longest);
}

LRESULT CDockBar::OnSizeParent(WPARAM wParam, LPARAM lParam) {
    auto* lpLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    m_rectLayout = lpLayout->rect;
    // Copied because the base call reduces the rectangle in place; the difference between the two
    // is what this dock took.
    CRect before = lpLayout->rect;
    CControlBar::OnSizeParent(wParam, lParam);
    // The bars are placed for the size the dock takes now.
    if (lpLayout->hDWP) {
        CRect after = lpLayout->rect;
        int w = before.Width(), h = before.Height();
        // Only the thickness comes from the difference; the length is that of the edge before the
        // call. If 800x600 becomes 800x572, a top dock lays its bars out in 800x28.
        if (m_dwStyle & CBRS_ORIENT_HORZ) h = before.Height() - after.Height();
        else w = before.Width() - after.Width();
        LayoutBars(CRect(0, 0, w, h));
    }
    return 0;
}

void CDockBar::OnSize(UINT nType, int cx, int cy) {
    CControlBar::OnSize(nType, cx, cy);
    // Edge docks place their bars in OnSizeParent; a floating dock has its size set by
    // CMiniDockFrameWnd::RecalcLayout, so it must react here.
    if (m_bFloating) LayoutBars(CRect(0, 0, cx, cy));
}

// ---- CMiniDockFrameWnd ---------------------------------------------------------------------

CMiniDockFrameWnd::CMiniDockFrameWnd() = default;

BOOL CMiniDockFrameWnd::Create(CWnd* pParent, DWORD) {
    // A tool window owned by the frame: above it, not on the task bar.
    if (!CreateEx(WS_EX_TOOLWINDOW, AFX_WNDFRAMEORVIEW, "", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                  CRect(0, 0, 100, 40), pParent, 0))
        return FALSE;
    if (!m_wndDockBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_FLOAT)) return FALSE;
    m_wndDockBar.m_pDockSite = pParent && pParent->IsFrameWnd() ? static_cast<CFrameWnd*>(pParent) : nullptr;
    return TRUE;
}

BOOL CMiniDockFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass) cs.lpszClass = AFX_WNDFRAMEORVIEW;
    return TRUE;  // no sunken edge, no document title
}

// Takes the first bar in the dock, hidden or not. Null until a bar has been docked, which includes
// the size messages sent during creation.
CControlBar* CMiniDockFrameWnd::GetBar() const {
    for (int i = 0; i < m_wndDockBar.m_arrBars.GetSize(); ++i) {
        if (m_wndDockBar.m_arrBars[i]) return static_cast<CControlBar*>(m_wndDockBar.m_arrBars[i]);
    }
    return nullptr;
}

void CMiniDockFrameWnd::RecalcLayout(BOOL) {
    // WM_SIZE already arrives while the window is being created, before its dock bar has a window.
    if (!m_wndDockBar.m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    m_wndDockBar.MoveWindow(&client);
}

void CMiniDockFrameWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    // A bar that sizes itself takes the user's new width or height.
    CControlBar* bar = GetBar();
    // m_bInResize stops a nested size message, which committing a new bar size may cause, from
    // committing again.
    if (bar && !m_bInResize && (bar->m_dwStyle & CBRS_SIZE_DYNAMIC) && cx > 0 && cy > 0) {
        m_bInResize = TRUE;
        CRect r;
        bar->GetClientRect(&r);
        // A changed width wins over a changed height. LM_LENGTHY tells the bar that the length
        // passed is a height, not a width.
        if (r.Width() != cx) bar->CalcDynamicLayout(cx, LM_HORZ | LM_COMMIT);
        else if (r.Height() != cy) bar->CalcDynamicLayout(cy, LM_HORZ | LM_LENGTHY | LM_COMMIT);
        m_bInResize = FALSE;
    }
    RecalcLayout();
}

void CMiniDockFrameWnd::OnClose() {
    // Closing the window hides the bar; docking it again brings it back.
    if (CControlBar* bar = GetBar(); bar && bar->m_pDockSite) bar->m_pDockSite->ShowControlBar(bar, FALSE, FALSE);
    else ShowWindow(SW_HIDE);
}

// The click still reaches the bar, but the floating window does not take activation from the
// frame.
int CMiniDockFrameWnd::OnMouseActivate(CWnd*, UINT, UINT) { return MA_NOACTIVATE; }

// The window owns itself and has to be made with new; its pointer is dead after DestroyWindow. The
// embedded dock bar goes with it.
void CMiniDockFrameWnd::PostNcDestroy() { delete this; }

// ---- The frame's docking -------------------------------------------------------------------

void CFrameWnd::AddControlBar(CControlBar* pBar) {
    // Find keeps a bar from being listed twice, so callers such as DockControlBar may add it again
    // freely.
    if (pBar && !m_listControlBars.Find(pBar)) m_listControlBars.AddTail(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar) {
    if (POSITION pos = m_listControlBars.Find(pBar)) m_listControlBars.RemoveAt(pos);
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) {
    // Zero is the id of a window without one, so it must not match such a bar.
    if (nID == 0) return nullptr;
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        if (bar->m_hWnd && (UINT)bar->GetDlgCtrlID() == nID) return bar;
    }
    return nullptr;
}

CDockBar* CFrameWnd::GetDockBar(UINT nDockBarID) { return DYNAMIC_DOWNCAST(CDockBar, GetControlBar(nDockBarID)); }

void CFrameWnd::EnableDocking(DWORD dwDockStyle) {
    m_pFloatingFrameClass = RUNTIME_CLASS(CMiniDockFrameWnd);
    m_dwDockStyle |= dwDockStyle & CBRS_ALIGN_ANY;
    for (const auto& d : kDockBars) {
        // Skips sides not asked for and docks already in the list, so repeated calls only add the
        // missing sides.
        if (!(d.style & dwDockStyle & CBRS_ALIGN_ANY) || GetControlBar(d.id)) continue;
        auto* dock = new CDockBar;
        dock->m_bAutoDelete = TRUE;
        if (!dock->Create(this, d.style, d.id)) delete dock;
    }
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect) {
    // Both id 0 and an id that names no dock bar pass null, which leaves the choice of side to the
    // overload below.
    DockControlBar(pBar, nDockBarID ? GetDockBar(nDockBarID) : nullptr, lpRect);
}

void CFrameWnd::DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect) {
    if (!pBar || !pBar->m_hWnd) return;
    if (!pDockBar) {
        // The dock on the bar's own side, else the first side the bar and the frame allow.
        for (const auto& d : kDockBars) {
            // The assignment is part of the test: a matching side without a dock leaves pDockBar
            // null and the search goes on. A bar aligned left in a frame with just a top dock
            // falls through to the second loop, which takes top if m_dwDockStyle allows it.
            if ((d.style & CBRS_ALIGN_ANY) == (pBar->m_dwStyle & CBRS_ALIGN_ANY) && (pDockBar = GetDockBar(d.id))) break;
        }
        if (!pDockBar) {
            for (const auto& d : kDockBars) {
                if ((d.style & pBar->m_dwDockStyle & CBRS_ALIGN_ANY) && (pDockBar = GetDockBar(d.id))) break;
            }
        }
    }
    if (!pDockBar) return;
    // Looked up before docking, because afterwards the bar's parent frame is the new one.
    CMiniDockFrameWnd* oldFloat = pBar->IsFloating() ? DYNAMIC_DOWNCAST(CMiniDockFrameWnd, pBar->GetParentFrame()) : nullptr;
    if (pBar->m_pDockSite != this) pBar->m_pDockSite = this;
    AddControlBar(pBar);
    pDockBar->DockControlBar(pBar, lpRect);
    // The old floating window goes only when it is empty and is not the target itself.
    if (oldFloat && oldFloat != pDockBar->GetParentFrame() && oldFloat->m_wndDockBar.GetDockedCount() == 0)
        oldFloat->DestroyWindow();
    RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle) {
    if (!pBar || !pBar->m_hWnd) return;
    // A bar that already floats keeps its window and is just moved, sized and retitled.
    CMiniDockFrameWnd* mini = pBar->IsFloating() ? DYNAMIC_DOWNCAST(CMiniDockFrameWnd, pBar->GetParentFrame()) : nullptr;
    if (!mini) {
        mini = new CMiniDockFrameWnd;
        if (!mini->Create(this, dwStyle)) return;  // deleted itself
        // Set before docking, since a floating dock reads the side from the bar's own style.
        // Docking also takes the bar out of its former dock.
        pBar->m_dwStyle = (pBar->m_dwStyle & ~CBRS_ALIGN_ANY) | (dwStyle & CBRS_ALIGN_ANY);
        mini->m_wndDockBar.DockControlBar(pBar);
    }
    CString title;
    pBar->GetWindowText(title);
    mini->SetWindowText(title);
    CSize size = pBar->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH);
    CRect rect(point, size);
    // Grows the rectangle from client to window size, of which only width and height are used. If
    // the frame adds 8 and 28, a 200x40 bar gets a 208x68 window whose outer corner is at point.
    mini->CalcWindowRect(&rect);
    mini->SetWindowPos(nullptr, point.x, point.y, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    mini->RecalcLayout();
    if (pBar->IsVisible()) mini->ShowWindow(SW_SHOWNA);
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay) {
    if (!pBar) return;
    CFrameWnd* pParentFrame = pBar->GetDockingFrame();
    if (pBar->m_hWnd) {
        if (bDelay) {
            pBar->DelayShow(bShow);
            if (pParentFrame) pParentFrame->DelayRecalcLayout();
        } else {
            pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                               SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
            pBar->DelayShow(bShow);  // clears any delayed change against this one
            // Hiding a floating bar needs no layout, as its window is hidden below when nothing
            // else in it shows.
            if (pParentFrame && (bShow || !pBar->IsFloating())) pParentFrame->RecalcLayout(FALSE);
        }
    }
    // For a floating bar pParentFrame is the tool window, which has to follow its contents: shown
    // with a visible bar, hidden when none is left.
    if (pBar->IsFloating() && pParentFrame) {
        int visible = pBar->m_pDockBar ? pBar->m_pDockBar->GetDockedVisibleCount() : (bShow ? 1 : 0);
        if (bShow && visible >= 1) pParentFrame->ShowWindow(SW_SHOWNA);
        else if (visible == 0) pParentFrame->ShowWindow(SW_HIDE);
    }
}

BOOL CFrameWnd::OnBarCheck(UINT nID) {
    CControlBar* pBar = GetControlBar(nID);
    if (!pBar) return FALSE;
    // The command id is the bar's control id. WS_VISIBLE is the bar's own state, so the toggle
    // does not depend on whether its parent window is showing.
    ShowControlBar(pBar, !(pBar->GetStyle() & WS_VISIBLE), FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
    if (CControlBar* pBar = GetControlBar(pCmdUI->m_nID)) {
        pCmdUI->SetCheck((pBar->GetStyle() & WS_VISIBLE) != 0);
        return;
    }
    pCmdUI->ContinueRouting();
}

void CFrameWnd::NotifyFloatingWindows(DWORD dwFlags) {
    // The floating bars' windows are owned by this frame.
    for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetNextWindow(h, GW_HWNDNEXT)) {
        if (::GetWindow(h, GW_OWNER) != m_hWnd) continue;
        auto* mini = DYNAMIC_DOWNCAST(CMiniDockFrameWnd, CWnd::FromHandle(h));
        if (!mini) continue;
        if (dwFlags == 0x100 && mini->IsWindowVisible()) mini->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    }
}

// ---- Bar state in the profile --------------------------------------------------------------

void CFrameWnd::SaveBarState(LPCTSTR lpszProfileName) const {
    CWinApp* app = AfxGetApp();
    if (!app || !lpszProfileName) return;
    int n = 0;
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        auto* bar = static_cast<CControlBar*>(const_cast<CPtrList&>(m_listControlBars).GetNext(pos));
        // Dock bars are not saved, and a bar with id 0 could not be found again by GetControlBar.
        if (!bar->m_hWnd || bar->IsDockBar() || bar->GetDlgCtrlID() == 0) continue;
        CString section;
        // n grows only for bars that are written, so the sections have no gaps. Two bars saved
        // under "Main" give Main-Bar0, Main-Bar1 and Bars = 2 in Main-Summary; sections left from
        // a longer save are beyond that count and are not read.
        section.Format("%s-Bar%d", lpszProfileName, n++);
        app->WriteProfileInt(section, "BarID", bar->GetDlgCtrlID());
        app->WriteProfileInt(section, "Visible", bar->IsVisible() ? 1 : 0);
        bool floating = bar->IsFloating();
        app->WriteProfileInt(section, "Floating", floating ? 1 : 0);
        app->WriteProfileInt(section, "DockBarID", floating ? (int)bar->m_nLastDockBarID
                                                            : (bar->m_pDockBar ? bar->m_pDockBar->GetDlgCtrlID() : 0));
        CRect r;
        (floating && bar->GetParentFrame() ? static_cast<CWnd*>(bar->GetParentFrame()) : static_cast<CWnd*>(bar))->GetWindowRect(&r);
        app->WriteProfileInt(section, "XPos", r.left);
        app->WriteProfileInt(section, "YPos", r.top);
    }
    CString summary;
    summary.Format("%s-Summary", lpszProfileName);
    app->WriteProfileInt(summary, "Bars", n);
}

void CFrameWnd::LoadBarState(LPCTSTR lpszProfileName) {
    CWinApp* app = AfxGetApp();
    if (!app || !lpszProfileName) return;
    CString summary;
    summary.Format("%s-Summary", lpszProfileName);
    int n = (int)app->GetProfileInt(summary, "Bars", 0);
    for (int i = 0; i < n; ++i) {
        CString section;
        section.Format("%s-Bar%d", lpszProfileName, i);
        CControlBar* bar = GetControlBar(app->GetProfileInt(section, "BarID", 0));
        // A section without a BarID gives id 0 and ends here too, like a bar that the frame no
        // longer has.
        if (!bar) continue;
        BOOL visible = app->GetProfileInt(section, "Visible", 1) != 0;
        UINT dockId = app->GetProfileInt(section, "DockBarID", 0);
        if (app->GetProfileInt(section, "Floating", 0)) {
            // Restored first because floating the bar does not set it, and the next save would
            // otherwise lose the edge.
            if (dockId) bar->m_nLastDockBarID = dockId;
            FloatControlBar(bar, CPoint((int)app->GetProfileInt(section, "XPos", 0), (int)app->GetProfileInt(section, "YPos", 0)),
                            bar->m_dwStyle & CBRS_ALIGN_ANY);
        } else if (dockId && bar->m_pDockBar && (UINT)bar->m_pDockBar->GetDlgCtrlID() != dockId) {
            DockControlBar(bar, dockId);
        }
        // Comes last, since the bar's window, and so the frame to show or hide, may have changed
        // above.
        ShowControlBar(bar, visible, FALSE);
    }
    RecalcLayout();
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI) {
    UINT nVK = pCmdUI->m_nID == ID_INDICATOR_CAPS ? VK_CAPITAL
             : pCmdUI->m_nID == ID_INDICATOR_NUM  ? VK_NUMLOCK
             : pCmdUI->m_nID == ID_INDICATOR_SCRL ? VK_SCROLL
                                                  : 0;
    if (!nVK) {
        pCmdUI->ContinueRouting();
        return;
    }
    // The low bit of GetKeyState is the toggle state; masking drops the sign bit that tells
    // whether the key is held down. A lock that is on enables the pane, one that is off disables
    // it.
    pCmdUI->Enable(::GetKeyState((int)nVK) & 1);
}
