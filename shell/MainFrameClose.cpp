// Closing the main window: the exit question, the waits for the update download and the trade
// bar, the modeless windows taken down and the station links closed; the library's all-closed
// notification finishes the close (MainFrameDispatch.cpp). The destructor's write-back of
// settings and data files is in MainFrame.cpp.
#include <algorithm>
#include <memory>

#include "framework/RichTextViewer.h"
#include "framework/TipWindow.h"
#include "market/AppPaths.h"
#include "pages/AlertListDlg.h"
#include "pages/InfoViewDlg.h"
#include "platform/afx/Document.h"
#include "platform/core/Clock.h"
#include "platform/core/File.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/MessageBox.h"
#include "shell/BlankView.h"
#include "shell/ConnectProgressDlg.h"
#include "shell/ExitDialog.h"
#include "shell/MainFrame.h"

namespace {

// A modeless window that deletes itself when its window goes and clears the pointer to it.
template <class T>
void DestroySelfDeleting(T*& pWnd) {
    if (!pWnd) return;
    CWnd* p = pWnd;
    pWnd = nullptr;
    if (::IsWindow(p->GetSafeHwnd())) p->DestroyWindow();
}

// A modeless window the frame owns: its window goes, then the object.
template <class T>
void DestroyOwned(std::unique_ptr<T>& pWnd) {
    if (!pWnd) return;
    if (::IsWindow(pWnd->GetSafeHwnd())) pWnd->DestroyWindow();
    pWnd.reset();
}

// The client configuration holds no layout; a screen saved into it would spoil it.
bool IsClientConfig(const CString& path) {
    int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return path.Mid(slash + 1).CompareNoCase("vmClient.cfg") == 0;
}

}  // namespace

void CMainFrame::OnClose() {
    // A close asked while a box or modal dialog is open (the close button of the window it
    // holds, the timer's wait) would take the frame from under the code that asked the box: it
    // is asked again as soon as the last one has closed. The exit question is that box itself:
    // a close meanwhile asks nothing more.
    if (platform::ModalOpen()) {
        if (!m_bAskingExit && !m_bCloseWaitsForBoxes) {
            m_bCloseWaitsForBoxes = true;
            platform::WhenNoBoxOpen(m_hWnd, [this] {
                m_bCloseWaitsForBoxes = false;
                SendMessage(WM_CLOSE);
            });
        }
        return;
    }
    // 1.
    if (m_bPrintPreview) {
        AfxMessageBox("请先退出打印预览!");
        return;
    }
    // 2.
    if (!m_bCloseConfirmed) {
        CExitDialog dlg(g_UpdateState, ScreenSaveForbidden(), nullptr);
        m_bAskingExit = true;
        dlg.DoModal();
        m_bAskingExit = false;
        if (dlg.m_nResult == CExitDialog::RESULT_CANCEL) return;
        if (dlg.m_nResult == CExitDialog::RESULT_SAVE_AND_EXIT) SaveScreenAtExit();
    }
    // 3.
    if (g_UpdateState == UPDATE_DOWNLOADING) {
        g_UpdateState = UPDATE_STOP_REQUESTED;
        m_bCloseConfirmed = 1;
        PostMessage(WM_CLOSE);
        return;
    }
    // 4. The timer posts WM_CLOSE again once the wait is over.
    if (::IsWindow(m_TradeBar.GetSafeHwnd())) {
        if (m_tTradeCloseWait == 0) {
            m_bCloseConfirmed = 1;
            if (m_TradeBar.OnFrameClose()) {
                m_tTradeCloseWait = platform::Now() + 1;
                return;
            }
        } else if (m_TradeBar.LogOutRunning()) {
            // The log-out's second pass closes the accounts and writes their day's files; the
            // bar must outlive it. The timer asks again.
            return;
        }
        if (!m_bGatewaysClosed) {
            m_bGatewaysClosed = 1;
            if (m_TradeBar.CloseGatewayLinks()) {
                // Nothing else would ask again: the timer's close wait gives the links a second.
                m_tTradeCloseWait = platform::Now() + 1;
                return;
            }
        }
    }
    // 5.
    KillTimer(FRAME_TIMER_ID);
    m_nReconnect = 1;
    if (m_bTabsChanged) SaveTabs();
    // 6.
    DestroyModelessWindows();
    // 7.
    SaveBarState("General");
    // 8. The all-closed answer destroys the frame before VMCloseAll returns.
    VMCloseAll(GetSafeHwnd());
}

// A maximised pane, the bare blank page or an open trade bar cannot be saved as a screen.
BYTE CMainFrame::ScreenSaveForbidden() {
    if (g_PaneMaximized) return 1;
    if (CDocument* pDoc = m_pPageDoc ? m_pPageDoc : GetActiveDocument()) {
        int views = 0;
        for (POSITION pos = pDoc->GetFirstViewPosition(); pos; pDoc->GetNextView(pos)) ++views;
        CView* pActive = GetActiveView();
        if (views == 1 && pActive && pActive->IsKindOf(RUNTIME_CLASS(CBlankView))) return 1;
    }
    if (::IsWindow(m_TradeBar.GetSafeHwnd()) && m_TradeBar.IsWindowVisible()) return 1;
    return 0;
}

// The screen in use is saved over its file and becomes the start screen. Without a screen
// file of its own (none loaded, or only the client configuration) the user names one; no name
// saves nothing and the program still exits.
void CMainFrame::SaveScreenAtExit() {
    CString path = g_ScreenFileName;
    if (!path.IsEmpty() && !PathFileExists(path)) path = g_AppDir + path;
    if (path.IsEmpty() || !PathFileExists(path) || IsClientConfig(path)) {
        SetCurrentDirectory(g_AppDir);
        CFileDialog dlg(FALSE, "scr", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "屏幕文件 (*.scr)|*.scr||", this);
        dlg.m_ofn.lpstrTitle = "保存当前屏幕为:";
        if (dlg.DoModal() != IDOK) return;
        path = dlg.GetPathName();
        if (path.IsEmpty() || IsClientConfig(path)) return;
    }
    if (SaveScreen(path)) ProfileWriteString("System", "启动屏幕", path);
}

// Each window when present, in this order; the pointers are cleared.
void CMainFrame::DestroyModelessWindows() {
    DestroySelfDeleting(m_pFileTransfer);
    DestroySelfDeleting(m_pConnectDlg);
    DestroySelfDeleting(m_pSpareConnectDlg);
    DestroySelfDeleting(m_pStationMsgViewer);
    if (g_pTipWindow) {
        g_pTipWindow->DestroyWindow();
        delete g_pTipWindow;
        g_pTipWindow = nullptr;
    }
    for (auto& pPanel : m_pPanels) DestroyOwned(pPanel);
    if (m_pInfoView) {
        g_pInfoView = nullptr;
        DestroyOwned(m_pInfoView);
    }
    // Destroyed where it is docked: floated first it would only show in a frame of its own at
    // the screen's corner for a moment, and its place is not saved with the bars either way.
    if (::IsWindow(m_TradeBar.GetSafeHwnd())) m_TradeBar.DestroyWindow();
    DestroyOwned(m_pUpdateDlg);
    if (m_pAlertList) {
        m_pAlertList->DestroyWindow();
        delete m_pAlertList;
        m_pAlertList = nullptr;
    }
    if (::IsWindow(m_CodeLookup.GetSafeHwnd())) m_CodeLookup.DestroyWindow();
    if (m_pRootSplitter) {
        // The page views go with it, and the document with its last view.
        m_pRootSplitter->DestroyWindow();
        m_pRootSplitter.reset();
        m_pPlaceholderView = nullptr;
        m_pPageDoc = nullptr;
    }
}
