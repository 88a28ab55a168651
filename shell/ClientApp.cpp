#include "shell/ClientApp.h"

#include "market/AppPaths.h"
#include "market/DataPackages.h"
#include "market/IniFile.h"
#include "market/InitData.h"
#include "market/Startup.h"
#include "platform/afx/DocTemplate.h"
#include "platform/core/File.h"
#include "platform/core/HeapReserve.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/net/SingleInstance.h"
#include "platform/net/WinSock.h"
#include "resources/Resources.h"
#include "shell/BlankView.h"
#include "shell/MainFrame.h"
#include "shell/PageDoc.h"

BEGIN_MESSAGE_MAP(CClientApp, CWinApp)
    ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
END_MESSAGE_MAP()

namespace {

// The ordinary allocator's memory written ahead of the start: the windows' first blocks and
// surfaces and the initial data's lists. A start writes some 11 MB of it before its requests and
// 12 by its first tables: with less ready its first paints meet fresh pages on the way to the
// requests, and what it leaves unused stays a hole inside the heap, which a later burst writes
// and keeps.
constexpr size_t kStartHeapBytes = 12u << 20;

// The memory the start's initial data take in large blocks: the replies as received and the
// tables made of them come to some four times the replies, which the last start left in their
// cache files; without them, what 50,000 instruments take.
size_t StartTableBytes() {
    constexpr size_t kWithoutCache = 24u << 20, kSlack = 2u << 20;
    const LONGLONG stocks = GetFileSizeByName(STOCK_INIT_CACHE), futures = GetFileSizeByName(FUTURES_INIT_CACHE);
    return stocks > 0 && futures > 0 ? 4 * (size_t)(stocks + futures) + kSlack : kWithoutCache;
}

bool TitleContains(HWND hWnd, const char* text) {
    char title[256] = {};
    GetWindowText(hWnd, title, sizeof title);
    return CString(title).Find(text) >= 0;
}

// Shows the running instance's main window to the user, as a second start asks.
void ActivateMainWindow() {
    CWnd* pMain = AfxGetMainWnd();
    if (!pMain || !pMain->GetSafeHwnd()) return;
    pMain->ShowWindow(SW_SHOWNORMAL);
    pMain->SetForegroundWindow();
}

}  // namespace

HWND FindWindowByTitleText(HWND start, const char* text) {
    HWND first = start ? start : GetTopWindow(nullptr);
    if (!first || !text) return nullptr;
    if (TitleContains(first, text)) return first;
    for (HWND h = GetWindow(first, GW_HWNDNEXT); h && h != start; h = GetWindow(h, GW_HWNDNEXT))
        if (TitleContains(h, text)) return h;
    for (HWND h = GetWindow(first, GW_HWNDPREV); h && h != start; h = GetWindow(h, GW_HWNDPREV))
        if (TitleContains(h, text)) return h;
    return nullptr;
}

void CClientApp::MakeProfilePathAbsolute() {
    CString name = m_pszProfileName ? m_pszProfileName : "";
    SetProfileName(g_AppDir + name);
}

BOOL CClientApp::InitInstance() {
    RegisterResources();
    // The program folder is the current one: the cache files are found as they are named.
    platform::PrepareStartMemory(kStartHeapBytes, StartTableBytes());
    // 1. Sockets.
    if (!AfxSocketInit()) return FALSE;

    // 2-4. The program folder, the profile and the path of every file.
    char dir[261] = {};
    GetCurrentDirectory(sizeof dir - 1, dir);
    InitPathGlobals(CString(dir) + "\\");
    MakeProfilePathAbsolute();

    // 5-7. The data folders and their existence.
    InitDataDirs();

    // 8. One instance per user, unless the profile lets several run. A later start hands over
    // to the running one: its window comes to the front and this process ends.
    CString title;
    title.LoadString(0xE000);
    if (GetProfileInt("System", "LrMultiRun", 0) != MULTI_RUN_VALUE
        && !platform::ClaimSingleInstance(title, ActivateMainWindow)) {
        return FALSE;
    }

    // 9.
    g_UserType = (int)GetProfileInt("System", "TypeUser", 0);

    // 10-11. COM, OLE control containment and the rich edit library have nothing to start here.

    // 12. The single-document template: the page document, the main frame and the blank page.
    AddDocTemplate(new CSingleDocTemplate(2, RUNTIME_CLASS(CPageDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CBlankView)));

    // 13.
    if (!PathFileExists(g_ClientCfgPath)) {
        AfxMessageBox(platform::ShownPath(g_ClientCfgPath) + " 不存在!", MB_OK);
        return FALSE;
    }

    // 14.
    ReadDisplaySettings();

    // 15. The frame is made here: its constructor and OnCreate run inside.
    m_nCmdShow = SW_SHOWMAXIMIZED;
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!ProcessShellCommand(cmdInfo)) return FALSE;

    // 16.
    g_AppTitle = title + GetProfileString("System", "AppName", "");
    m_pMainWnd->SetWindowText(g_AppTitle);
    if (m_pMainWnd->IsFrameWnd()) static_cast<CFrameWnd*>(m_pMainWnd)->SetTitle(g_AppTitle);  // kept by title updates
    return TRUE;
}

int CClientApp::ExitInstance() {
    FinishFileWrites();  // the cache files still on their way to the disk
    return CWinApp::ExitInstance();
}
