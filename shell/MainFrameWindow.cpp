// The frame's window services: its own size commands and their states, F11 maximising of one
// page pane over the whole layout and its restore, the beep request, the communication settings,
// the about box, the care-varieties panel and opening web addresses.
#include "analysis/DrawToolDialogs.h"
#include "framework/BasePageView.h"
#include "link/VmTcp.h"
#include "market/AppMessages.h"
#include "market/FrameSettings.h"
#include "pages/InfoViewDlg.h"
#include "platform/afx/Document.h"
#include "platform/controls/WebBrowser.h"
#include "platform/wm/CmdUI.h"
#include "shell/AboutDialog.h"
#include "shell/MainFrame.h"
#include "shell/WatchListDlg.h"

CVmSplitWnd* g_MaximizedLeaf = nullptr;
CVmSplitWnd* g_ParkedTree = nullptr;
BOOL (*g_pfnPlayBeep)(DWORD dwFreq, DWORD dwDuration) = ::Beep;

namespace {

// The layout's id while it waits in the frame: the frame lays out only its pane-first child.
constexpr UINT kParkedTreeId = AFX_IDW_PANE_LAST - 1;
constexpr int kWatchListSlot = CWatchListDlg::PANEL_ID - 0x800;

int ViewCount(CDocument* pDoc) {
    int n = 0;
    for (POSITION pos = pDoc ? pDoc->GetFirstViewPosition() : nullptr; pos; ++n) pDoc->GetNextView(pos);
    return n;
}

}  // namespace

void CMainFrame::OnSize(UINT nType, int cx, int cy) {
    CFrameWnd::OnSize(nType, cx, cy);
    if (nType <= SIZE_MAXIMIZED) m_nSizeType = (BYTE)nType;
}

void CMainFrame::OnFrameSize(UINT nID) {
    switch (nID) {
    case 61187: ShowWindow(SW_SHOWMAXIMIZED); break;
    case 61186: ShowWindow(SW_MINIMIZE); break;
    case 61202: ShowWindow(SW_RESTORE); break;
    default: break;
    }
}

void CMainFrame::OnUpdateFrameSize(CCmdUI* pCmdUI) {
    switch (pCmdUI->m_nID) {
    case 61187: pCmdUI->Enable(m_nSizeType != SIZE_MAXIMIZED); break;
    case 61186: pCmdUI->Enable(m_nSizeType != SIZE_MINIMIZED); break;
    case 61202: pCmdUI->Enable(m_nSizeType == SIZE_MAXIMIZED); break;
    default: pCmdUI->Enable(m_nSizeType != SIZE_MAXIMIZED); break;  // 61184, 61185
    }
}

void CMainFrame::OnNoAction() {}
void CMainFrame::OnUpdateItem32778(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bItem32778On ? 1 : 0); }
void CMainFrame::OnToggleCode() { m_bCodeOn = !m_bCodeOn; }
void CMainFrame::OnUpdateCode(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bCodeOn ? 1 : 0); }

void CMainFrame::OnTogglePaneMaximized() {
    if (g_PaneMaximized) RestorePane();
    else MaximizePane();
}

void CMainFrame::OnUpdatePaneMaximized(CCmdUI* pCmdUI) { pCmdUI->SetCheck(g_PaneMaximized ? 1 : 0); }

void CMainFrame::MaximizePane() {
    CDocument* pDoc = m_pPageDoc ? m_pPageDoc : GetActiveDocument();
    auto* pView = DYNAMIC_DOWNCAST(CBasePageView, GetActiveView());
    CVmSplitWnd* pRoot = m_pRootSplitter.get();
    CVmSplitWnd* pTree = pRoot ? pRoot->GetChild(0) : nullptr;
    if (ViewCount(pDoc) < 2 || !pView || !pTree) return;
    CVmSplitWnd* pLeaf = pView->m_pSplitWnd;
    if (!pLeaf || pLeaf == pRoot) return;

    // 1.
    g_PaneMaximized = 1;
    g_MaximizedLeaf = pLeaf;
    // 2.
    pView->SetParent(pRoot);
    // 3. The leaf keeps a hidden view in the pane the maximised one left.
    if (!m_pPlaceholderView) {
        const BYTE bDefer = g_DeferInitialUpdate;
        g_DeferInitialUpdate = 1;  // it never shows a page
        if (pLeaf->CreateView(0, 0, g_DefaultContext.m_pNewViewClass, CSize(1, 1), &g_DefaultContext))
            m_pPlaceholderView = DYNAMIC_DOWNCAST(CView, pLeaf->GetPane(0, 0));
        g_DeferInitialUpdate = bDefer;
        if (m_pPlaceholderView) m_pPlaceholderView->ShowWindow(SW_HIDE);
    }
    if (auto* pPlaceholder = DYNAMIC_DOWNCAST(CBasePageView, m_pPlaceholderView)) pPlaceholder->m_pSplitWnd = pLeaf;
    if (m_pPlaceholderView && m_pPlaceholderView->GetParent() != pLeaf) {
        m_pPlaceholderView->SetParent(pLeaf);
        m_pPlaceholderView->SetDlgCtrlID(AFX_IDW_PANE_FIRST);
    }
    // 4.
    pTree->ShowWindow(SW_HIDE);
    pTree->SetParent(this);
    pTree->SetDlgCtrlID(kParkedTreeId);
    g_ParkedTree = pTree;
    // 5.
    pRoot->RecalcLayout();
    // 6. The root stands in for the leaf: the page's history and the station's pane id go along.
    pRoot->m_pPaneState = std::move(pLeaf->m_pPaneState);
    pRoot->m_nPaneId = pLeaf->m_nPaneId;
    pView->m_pSplitWnd = pRoot;
    pView->SetFocus();
}

// The layout comes back in every case; a page shown meanwhile goes into the former pane.
void CMainFrame::RestorePane() {
    // 1.
    g_PaneMaximized = 0;
    CVmSplitWnd* pRoot = m_pRootSplitter.get();
    CVmSplitWnd* pLeaf = g_MaximizedLeaf;
    CVmSplitWnd* pTree = g_ParkedTree;
    g_MaximizedLeaf = nullptr;
    g_ParkedTree = nullptr;
    if (!pRoot || !pLeaf || !pTree) return;
    auto* pView = DYNAMIC_DOWNCAST(CBasePageView, GetActiveView());
    if (!pView || pView->m_pSplitWnd != pRoot) pView = DYNAMIC_DOWNCAST(CBasePageView, pRoot->GetPane(0, 0));

    // 3. Without a view to put back, the placeholder stays as the pane's view.
    if (pView && m_pPlaceholderView && pLeaf->GetPane(0, 0) == m_pPlaceholderView) pLeaf->DeleteView(0, 0);
    else if (m_pPlaceholderView) m_pPlaceholderView->ShowWindow(SW_SHOW);
    m_pPlaceholderView = nullptr;
    // 4.
    pLeaf->m_pPaneState = std::move(pRoot->m_pPaneState);
    pRoot->m_nPaneId = 0;
    // 5.
    if (pView) {
        pView->m_pSplitWnd = pLeaf;
        pView->SetParent(pLeaf);
        pView->SetDlgCtrlID(AFX_IDW_PANE_FIRST);
    }
    // 2.
    pTree->SetParent(pRoot);
    pTree->SetDlgCtrlID(AFX_IDW_PANE_FIRST);
    pTree->ShowWindow(SW_SHOW);
    pRoot->RecalcLayout();
    pLeaf->RecalcLayout();
    pRoot->RecalcTree();
    if (pView) pView->SetFocus();
}

LRESULT CMainFrame::OnPlayBeep(WPARAM wParam, LPARAM lParam) {
    if (!g_SoundOff && g_pfnPlayBeep) g_pfnPlayBeep((DWORD)wParam, (DWORD)lParam);
    return 0;
}

void CMainFrame::OnCommSettings() { VMSetCommOptions("行情主站", m_hWnd); }

void CMainFrame::OnAbout() {
    CAboutDialog dlg(this);
    dlg.DoModal();
}

void CMainFrame::OnCareSettings() {
    int nSlot = 0;
    if (m_nCarePaneMenuRow >= 0 && m_nCarePaneMenuRow < CWatchListDlg::SLOT_COUNT) {
        nSlot = m_nCarePaneMenuRow;
        m_nCarePaneMenuRow = -1;
    }
    OpenWatchListDialog(nSlot);
}

void CMainFrame::OpenWatchListDialog(int nSlot) {
    if (m_pPanels[kWatchListSlot]) return;
    auto pPanel = std::make_unique<CWatchListDlg>(nSlot, this);
    if (!pPanel->Create(CWatchListDlg::IDD, this)) return;
    pPanel->ShowWindow(SW_SHOW);
    m_pPanels[kWatchListSlot] = std::move(pPanel);
}

int OpenInBrowser(const char* pszAddress, BOOL) {
    platform::OpenExternalUrl(pszAddress);
    return 0;
}

bool CMainFrame::InfoViewShown() const {
    return g_pInfoView && g_pInfoView->GetSafeHwnd() && g_pInfoView->IsWindowVisible();
}

void CMainFrame::ShowDrawToolSettings() {
    CDrawToolSetDlg dlg;
    dlg.DoModal();
}
