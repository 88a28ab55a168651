/*
 * Runs the program around one application object. The constructor puts the object into g_app,
 * where AfxWinMain finds it, fills in names and profile from the command line, calls InitInstance
 * and, when that succeeds, Run. Run alternates Qt event handling with OnIdle until a quit is
 * pending, and the quit code travels through m_msgCur to ExitInstance. The public name pointers
 * point into the object's private strings, so a string and its pointer have to be set together.
 */
#include "platform/App.h"

#include "platform/Ini.h"

#include <QApplication>

#include "platform/EventLoop.h"
#include "platform/Gbk.h"
#include "platform/Resources.h"
#include "platform/detail/WndData.h"

namespace {

CWinApp* g_app = nullptr;
// The program's module handle: a value of its own, never dereferenced.
const HINSTANCE kInstance = reinterpret_cast<HINSTANCE>(uintptr_t(0x400000));

}  // namespace

CWinApp::CWinApp(LPCTSTR lpszAppName) {
    g_app = this;
    m_hInstance = kInstance;
    if (lpszAppName) {
        m_strAppName = lpszAppName;
        m_pszAppName = m_strAppName.c_str();
    }
}

CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

void CWinApp::SetCommandLine(int argc, char** argv) {
    std::string exe = argc > 0 && argv[0] ? argv[0] : "";
    size_t slash = exe.find_last_of('/');
    if (slash != std::string::npos) exe.erase(0, slash + 1);
    size_t dot = exe.find_last_of('.');
    // A dot in first place belongs to the name: "/opt/x/tool.bin" gives "tool", while ".tool"
    // stays ".tool".
    if (dot != std::string::npos && dot > 0) exe.erase(dot);
    m_strExeName = platform::Utf8ToGbk(exe);
    m_pszExeName = m_strExeName.c_str();
    std::string line;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (!line.empty()) line += ' ';
        // Only an argument with a space is quoted, so the arguments a and b c join to: a "b c".
        line += arg.find(' ') != std::string::npos ? "\"" + arg + "\"" : arg;
    }
    m_strCmdLine = platform::Utf8ToGbk(line);
    m_lpCmdLine = m_strCmdLine.data();
    // Needs m_strExeName from above. A profile name set earlier, as by a subclass's constructor,
    // is kept.
    if (m_strProfileName.empty()) SetProfileName((m_strExeName + ".INI").c_str());
    if (!m_pszAppName) {
        // The application's title string, as MFC takes it, else the executable's name.
        const char* title = platform::FindStringResource(0xE000);
        m_strAppName = title ? title : m_strExeName;
        m_pszAppName = m_strAppName.c_str();
    }
}

BOOL CWinApp::InitInstance() { return TRUE; }

// m_msgCur starts zeroed, so the code is 0 unless Run has stored a quit message.
int CWinApp::ExitInstance() { return (int)m_msgCur.wParam; }

BOOL CWinApp::OnIdle(LONG lCount) {
    if (lCount <= 0) {
        // Bars and other command user interface update themselves when the program is idle.
        CWnd* main = m_pMainWnd;
        if (main && main->m_hWnd && main->IsWindowVisible()) {
            ::SendMessage(main->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
            // The handlers of the first message may have destroyed or replaced the main window, so
            // both are tested again before its children are reached.
            if (m_pMainWnd == main && IsWindow(main->m_hWnd)) main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
    }
    // Count 0 answers TRUE and count 1 answers FALSE, so Run makes one more round, in which new
    // events can be handled, before it waits.
    return lCount < 1;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) {
    if (!pMsg->hwnd) return FALSE;
    CWnd* main = AfxGetMainWnd();
    if (CWnd::WalkPreTranslateTree(main ? main->m_hWnd : nullptr, pMsg)) return TRUE;
    // A window outside the main window's tree (a modeless popup) still meets the main
    // window's keys last.
    if (main && main->m_hWnd) {
        CWnd* w = CWnd::FromHandle(pMsg->hwnd);
        if (w && w->GetTopLevelParent() != main) return main->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

BOOL CWinApp::PumpMessage() { return AfxPumpMessage(); }

int CWinApp::Run() {
    // The quit is found in the first round of the loop, so ExitInstance still runs.
    if (!m_pMainWnd) PostQuitMessage(0);  // nothing to run for
    LONG idleCount = 0;
    bool idle = true;
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        int code = 0;
        if (platform::QuitPending(&code)) {
            platform::ClearQuit();
            m_msgCur = MSG {nullptr, WM_QUIT, (WPARAM)code, 0, 0, {0, 0}};
            break;
        }
        if (idle && !OnIdle(idleCount++)) idle = false;
        // OnIdle may have posted the quit itself; waiting then could block with no event left to
        // end the wait.
        if (!idle && !platform::QuitPending()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            idle = true;
            idleCount = 0;
        }
    }
    return ExitInstance();
}

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }
HINSTANCE AfxGetInstanceHandle() { return kInstance; }
HINSTANCE AfxGetResourceHandle() { return kInstance; }
LPCTSTR AfxGetAppName() { return g_app && g_app->m_pszAppName ? g_app->m_pszAppName : ""; }
void AfxPostQuitMessage(int nExitCode) { PostQuitMessage(nExitCode); }

int AfxWinMain(int argc, char** argv) {
    static int qtArgc;
    // QApplication keeps a reference to the count, so it must outlive this call.
    qtArgc = argc;
    if (!QCoreApplication::instance()) new QApplication(qtArgc, argv);  // lives for the process
    CWinApp* app = AfxGetApp();
    if (!app) return -1;
    app->SetCommandLine(argc, argv);
    int code;
    if (!app->InitInstance()) {
        if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
        // Run is not entered on this path, so a quit posted during the failed start is dropped
        // here and does not reach ExitInstance through m_msgCur.
        platform::ClearQuit();
        code = app->ExitInstance();
    } else {
        code = app->Run();
    }
    // Windows still open go now, not in the static destructors after the GUI's own.
    platform::detail::DestroyAllWindows();
    return code;
}

void CWinApp::SetProfileName(LPCTSTR path) {
    m_strProfileName = path ? path : "";
    m_pszProfileName = m_strProfileName.c_str();
    SetProfileIniPath(m_pszProfileName);
}

CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR def) {
    return ProfileGetString(section, entry, def ? def : "");
}

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int def) { return ProfileGetInt(section, entry, def); }

BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value) {
    return ProfileWriteString(section, entry, value);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value) {
    return ProfileWriteInt(section, entry, value);
}
