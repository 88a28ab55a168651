// Screen files of the frame: the whole layout with each pane's page and font saved to a ".scr"
// file and loaded from one, by the screen menu's save and open commands and its prepared layouts.
#include <vector>

#include "framework/BasePageView.h"
#include "market/AppPaths.h"
#include "market/ErrorLog.h"
#include "market/FrameConfig.h"
#include "market/SysControl.h"
#include "platform/afx/Document.h"
#include "platform/core/File.h"
#include "platform/core/Ini.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/MessageBox.h"
#include "shell/MainFrame.h"
#include "shell/ScreenFile.h"

namespace {

const char* const kScreenFileFilter = "屏幕文件 (*.scr)|*.scr||";
const char* const kOpenFailed = "打开屏幕文件失败!";

// Saving or loading would take the maximised pane's tree apart.
bool RefusedWhileMaximized() {
    if (!g_PaneMaximized) return false;
    AfxMessageBox("窗口最大化状态下不允许保存或调入屏幕!");
    return true;
}

}  // namespace

void CMainFrame::OnSaveScreen() {
    if (RefusedWhileMaximized()) return;
    SetCurrentDirectory(g_AppDir);
    CFileDialog dlg(FALSE, "scr", g_ScreenFileName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kScreenFileFilter, this);
    const CString title = "启动屏幕为:" + ProfileGetString("System", "启动屏幕", "") + " 保存为:";
    dlg.m_ofn.lpstrTitle = title;
    if (dlg.DoModal() == IDOK) SaveScreen(dlg.GetPathName());
}

void CMainFrame::OnOpenScreen() {
    if (RefusedWhileMaximized()) return;
    SetCurrentDirectory(g_AppDir);
    CFileDialog dlg(TRUE, "scr", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kScreenFileFilter, this);
    if (dlg.DoModal() != IDOK) return;
    g_ScreenFileName = dlg.GetPathName();
    LoadScreen(g_ScreenFileName);
}

void CMainFrame::OnPreparedScreen(UINT nID) {
    const int index = (int)nID - 35328;
    if (index < 0 || index >= g_ScreenList.GetSize()) return;
    if (RefusedWhileMaximized()) return;
    const CString path = g_AppDir + g_ScreenList[index];
    // The layout already loaded stays as the user has changed it.
    if (path == g_ScreenFileName) return;
    g_ScreenFileName = path;
    LoadScreen(path);
}

int CMainFrame::SaveScreen(const char* pszPath) {
    if (!m_pRootSplitter) return 0;
    CRect client;
    m_pRootSplitter->GetClientRect(client);
    std::vector<BYTE> bytes;
    AppendScreenHeader(bytes, client.Width(), client.Height());
    m_pRootSplitter->SaveTree(bytes);
    CFile file;
    if (!file.Open(pszPath, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
        LogError(200, 2000, 100, kOpenFailed);
        return 0;
    }
    const BOOL bWritten = file.Write(bytes.data(), (UINT)bytes.size());
    file.Close();
    return bWritten ? 1 : 0;
}

int CMainFrame::LoadScreen(const char* pszPath) {
    // 1.
    CFile file;
    if (!file.Open(pszPath, CFile::modeRead | CFile::typeBinary)) {
        LogError(200, 2000, 105, kOpenFailed);
        return 0;
    }
    const ULONGLONG length = file.GetLength();
    if (length <= sizeof SCREEN_MAGIC || length > 16 * 1024 * 1024) return 0;
    std::vector<BYTE> bytes((size_t)length);
    const UINT nRead = file.Read(bytes.data(), (UINT)bytes.size());
    file.Close();
    bytes.resize(nRead);
    if (!HasScreenMagic(bytes.data(), bytes.size())) return 0;
    // The whole file is checked before the current layout is taken down.
    ScreenLayout layout;
    if (!ParseScreenFile(bytes.data(), bytes.size(), &layout)) {
        AfxMessageBox("屏幕文件已损坏, 不能调入!");
        return 0;
    }
    if (!m_pRootSplitter || !m_pPageDoc) return 0;

    // 2. The old panes go; the document stays while it has no views.
    const BOOL bAutoDelete = m_pPageDoc->m_bAutoDelete;
    m_pPageDoc->m_bAutoDelete = FALSE;
    if (CVmSplitWnd* pOld = m_pRootSplitter->GetChild(0)) {
        pOld->DestroyWindow();
        m_pRootSplitter->m_Children.clear();
    }

    // 3, 4.
    SendPaneReset();
    g_PaneIdCounter = 16;
    g_SysControl.RemoveScreenFonts();

    // 5.
    CRect client;
    m_pRootSplitter->GetClientRect(client);
    const double rowScale = (double)client.Height() / layout.height;
    const double colScale = (double)client.Width() / layout.width;
    g_DeferInitialUpdate = 1;
    m_pRootSplitter->LoadTree(rowScale, colScale, layout.root, 0, 0, nullptr);
    if (CVmSplitWnd* pNew = m_pRootSplitter->GetChild(0)) pNew->MoveWindow(client);
    m_pRootSplitter->RecalcLayout();
    RecalcLayout();
    g_DeferInitialUpdate = 0;

    // 6.
    g_LoadingScreen = 1;
    std::vector<HWND> views;
    for (POSITION pos = m_pPageDoc->GetFirstViewPosition(); pos;) {
        if (CView* pView = m_pPageDoc->GetNextView(pos)) views.push_back(pView->GetSafeHwnd());
    }
    for (HWND h : views) {
        // A view that is not a page view (or one gone meanwhile) is passed over: the page views
        // after it still need their first update.
        auto* pView = ::IsWindow(h) ? DYNAMIC_DOWNCAST(CBasePageView, CWnd::FromHandlePermanent(h)) : nullptr;
        if (!pView) continue;
        pView->OnInitialUpdate();
        if (pView->m_bPageFailed) ReplaceByBlankPage(pView);
        else pView->ApplyGridLines(FALSE);
    }
    g_LoadingScreen = 0;
    m_pPageDoc->m_bAutoDelete = bAutoDelete;

    // 7.
    POSITION pos = m_pPageDoc->GetFirstViewPosition();
    if (CView* pFirst = pos ? m_pPageDoc->GetNextView(pos) : nullptr) SetActiveView(pFirst);
    return 1;
}
