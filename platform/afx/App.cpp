/*
 * Drives the program from one CWinApp. The constructor registers it in g_app; AfxWinMain hands it
 * the command line, calls InitInstance and then Run, which takes turns at Qt events, idle work and
 * waiting until a quit is pending. SetCommandLine keeps the arguments twice, joined for
 * m_lpCmdLine and apart for ParseCommandLine, whose result ProcessShellCommand turns into a new or
 * an opened document through the first registered template. The profile calls first bring the INI
 * path in line with m_pszProfileName.
 */
#include "platform/afx/App.h"

#include "platform/core/Ini.h"

#include <QAbstractEventDispatcher>
#include <QApplication>

#include "platform/wm/Cursor.h"
#include "platform/afx/DocTemplate.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Gbk.h"
#include "platform/core/Ini.h"
#include "platform/core/Resources.h"
#include "platform/wm/detail/WndData.h"

namespace {

CWinApp* g_app = nullptr;

}  // namespace

CWinApp::CWinApp(LPCTSTR lpszAppName) {
    g_app = this;
    m_hInstance = AfxGetInstanceHandle();
    // The address of the member is handed over, not its present value, so it must be withdrawn
    // before the object goes; the destructor does that.
    platform::detail::SetAppNameSource(&m_pszAppName);
    if (lpszAppName) {
        m_strAppName = lpszAppName;
        m_pszAppName = m_strAppName.c_str();
    }
}

CWinApp::~CWinApp() {
    // GetNext moves pos on before the template is deleted, and RemoveAll then drops the stale
    // pointers.
    for (POSITION pos = m_templateList.GetHeadPosition(); pos;) delete static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
    m_templateList.RemoveAll();
    // A later application object may have taken over g_app; then its registration is left alone.
    if (g_app == this) {
        g_app = nullptr;
        platform::detail::SetAppNameSource(nullptr);
    }
    // The profile functions wrote into this application's INI: without it they have none.
    if (!m_strProfileName.empty() && m_strProfileName == GetProfileIniPath()) SetProfileIniPath("");
}

void CWinApp::SetCommandLine(int argc, char** argv) {
    std::string exe = argc > 0 && argv[0] ? argv[0] : "";
    size_t slash = exe.find_last_of('/');
    if (slash != std::string::npos) exe.erase(0, slash + 1);
    size_t dot = exe.find_last_of('.');
    if (dot != std::string::npos && dot > 0) exe.erase(dot);
    m_strExeName = platform::Utf8ToGbk(exe);
    m_pszExeName = m_strExeName.c_str();
    std::string line;
    // Without this a second call would add its arguments to those of the first.
    m_args.clear();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Kept without the quotes that the joined line gets, so ParseCommandLine need not split or
        // unquote anything.
        m_args.push_back(platform::Utf8ToGbk(arg));
        if (!line.empty()) line += ' ';
        line += arg.find(' ') != std::string::npos ? "\"" + arg + "\"" : arg;
    }
    m_strCmdLine = platform::Utf8ToGbk(line);
    m_lpCmdLine = m_strCmdLine.data();
    // A program may have assigned m_pszProfileName before this point. That name is kept, and
    // SyncProfileName takes it over at the first profile call.
    if (m_strProfileName.empty() && !m_pszProfileName) SetProfileName((m_strExeName + ".INI").c_str());
    if (!m_pszAppName) {
        // The application's title string, as MFC takes it, else the executable's name.
        const char* title = platform::FindStringResource(0xE000);
        m_strAppName = title ? title : m_strExeName;
        m_pszAppName = m_strAppName.c_str();
    }
    if (!m_pszProfileName) {
        m_strProfileName = m_strExeName + ".INI";
        m_pszProfileName = m_strProfileName.c_str();
    }
}

// ---- Documents -----------------------------------------------------------------------------

void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL) {
    // Switches are compared without regard to case, and unknown ones are ignored.
    if (bFlag) {
        CString flag(pszParam);
        if (flag.CompareNoCase("p") == 0) m_nShellCommand = FilePrint;
        else if (flag.CompareNoCase("Embedding") == 0) m_bRunEmbedded = TRUE;
        return;
    }
    // The first argument that is not a switch is the file; later ones are ignored.
    if (m_strFileName.IsEmpty()) {
        m_strFileName = pszParam;
        // Only the default command changes to FileOpen, so "-p a.txt" and "a.txt -p" both end as
        // FilePrint with the file name set.
        if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
    }
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
    if (!pTemplate) return;
    pTemplate->LoadTemplate();
    // From here the destructor deletes the template, so it must come from new and be added only
    // once.
    m_templateList.AddTail(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const { return m_templateList.GetHeadPosition(); }

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const {
    // The cast is needed because GetNext is called on a non-const list; the call advances pos,
    // which must not be null.
    return static_cast<CDocTemplate*>(const_cast<CPtrList&>(m_templateList).GetNext(pos));
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName) {
    // The first registered template opens the file, whatever its extension.
    POSITION pos = m_templateList.GetHeadPosition();
    if (!pos) return nullptr;
    return GetNextDocTemplate(pos)->OpenDocumentFile(lpszFileName);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
    for (size_t i = 0; i < m_args.size(); ++i) {
        const std::string& a = m_args[i];
        bool flag = !a.empty() && (a[0] == '-' || a[0] == '/');
        // The arguments -p and a.txt arrive as ("p", TRUE, FALSE) and ("a.txt", FALSE, TRUE).
        rCmdInfo.ParseParam(flag ? a.c_str() + 1 : a.c_str(), flag, i + 1 == m_args.size());
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // The command goes through the message routing first, so a program's own File New handler
        // takes precedence; OnFileNew runs only when nobody handled it.
        if (!OnCmdMsg(0xE100 /*ID_FILE_NEW*/, CN_COMMAND, nullptr, nullptr)) OnFileNew();
        // Success means that a main window exists now, not that a document was made.
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FileNothing: return TRUE;
    default: return FALSE;
    }
}

void CWinApp::OnFileNew() {
    POSITION pos = m_templateList.GetHeadPosition();
    // A null name asks the template for a new document.
    if (pos) GetNextDocTemplate(pos)->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
    // The document's own file dialog is the program's to show; without a name nothing opens.
}

void CWinApp::OnAppExit() {
    // WM_CLOSE, not a direct destroy, lets the window's own close handling run first.
    if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

BOOL CWinApp::SaveAllModified() {
    for (POSITION tp = m_templateList.GetHeadPosition(); tp;) {
        CDocTemplate* t = GetNextDocTemplate(tp);
        for (POSITION dp = t->GetFirstDocPosition(); dp;) {
            // The first refusal ends the walk; documents already asked are not undone. GetNextDoc
            // has moved dp on before SaveModified runs.
            if (!t->GetNextDoc(dp)->SaveModified()) return FALSE;
        }
    }
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
    for (POSITION tp = m_templateList.GetHeadPosition(); tp;) GetNextDocTemplate(tp)->CloseAllDocuments(bEndSession);
}

// ---- Profile -------------------------------------------------------------------------------

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
    m_recentFiles.RemoveAll();
    for (UINT i = 1; i <= nMaxMRU; ++i) {
        // Room for "File", the ten digits of the largest UINT and the closing zero: 15 characters.
        char key[16];
        snprintf(key, sizeof key, "File%u", i);
        CString f = GetProfileString("Recent File List", key, "");
        // Gaps close up: with File1 and File3 set and File2 empty, the list holds them at indexes
        // 0 and 1.
        if (!f.IsEmpty()) m_recentFiles.Add(f);
    }
}

void CWinApp::SetProfileName(LPCTSTR path) {
    m_strProfileName = path ? path : "";
    m_pszProfileName = m_strProfileName.c_str();
    SetProfileIniPath(m_pszProfileName);
}

void CWinApp::SyncProfileName() {
    // Pointers are compared, not texts: one that differs from the object's own string was assigned
    // by the program. SetProfileName makes them equal again, so the next call does nothing.
    if (m_pszProfileName && m_pszProfileName != m_strProfileName.c_str()) {
        // The copy keeps the text apart from the string that SetProfileName overwrites.
        std::string path = m_pszProfileName;
        SetProfileName(path.c_str());
    }
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
    // The Profile functions take no path, so the INI must be set before each of these calls.
    SyncProfileName();
    return ProfileGetString(lpszSection, lpszEntry, lpszDefault ? lpszDefault : "");
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
    SyncProfileName();
    return ProfileGetInt(lpszSection, lpszEntry, nDefault);
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
    SyncProfileName();
    return ProfileWriteString(lpszSection, lpszEntry, lpszValue);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
    SyncProfileName();
    return ProfileWriteInt(lpszSection, lpszEntry, nValue);
}

// ---- Cursors and icons ---------------------------------------------------------------------

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const { return ::LoadCursor(m_hInstance, MAKEINTRESOURCE(nIDResource)); }
HCURSOR CWinApp::LoadCursor(LPCTSTR lpszResourceName) const { return ::LoadCursor(m_hInstance, lpszResourceName); }
// A null module asks for the system's standard cursors and icons, the application's instance for
// the program's own.
HCURSOR CWinApp::LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursor(nullptr, lpszCursorName); }
HCURSOR CWinApp::LoadOEMCursor(UINT nIDCursor) const { return ::LoadCursor(nullptr, MAKEINTRESOURCE(nIDCursor)); }
HICON CWinApp::LoadIcon(UINT nIDResource) const { return ::LoadIcon(m_hInstance, MAKEINTRESOURCE(nIDResource)); }
HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const { return ::LoadIcon(m_hInstance, lpszResourceName); }
HICON CWinApp::LoadStandardIcon(LPCTSTR lpszIconName) const { return ::LoadIcon(nullptr, lpszIconName); }
void CWinApp::DoWaitCursor(int nCode) { platform::DoWaitCursor(nCode); }

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return (int)m_msgCur.wParam; }

BOOL CWinApp::OnIdle(LONG lCount) {
    if (lCount <= 0) {
        // Bars and other command user interface update themselves when the program is idle.
        CWnd* main = m_pMainWnd;
        if (main && main->m_hWnd && main->IsWindowVisible()) {
            ::SendMessage(main->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
            if (m_pMainWnd == main && IsWindow(main->m_hWnd)) main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
    }
    // Run counts up from 0 after each wait: the first pass does the updates and asks for another,
    // the second only answers FALSE.
    return lCount < 1;
}

BOOL CWinApp::PumpMessage() { return AfxPumpMessage(); }

namespace {
constexpr int kRoundsBeforeIdle = 64;
}  // namespace

int CWinApp::Run() {
    if (!m_pMainWnd) PostQuitMessage(0);  // nothing to run for
    LONG idleCount = 0;
    bool idle = true;
    platform::detail::PumpScope pump;
    // The dispatcher is called directly because its processEvents tells whether anything was
    // handled; QCoreApplication's returns nothing.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (;;) {
        // The idle pass comes once nothing is left to handle, as on Windows; a source that is
        // always ready still lets it run every few rounds.
        for (int round = 0; round < kRoundsBeforeIdle; ++round) {
            // Ends early when nothing was left to handle or a quit is pending; otherwise the idle
            // pass follows after 64 rounds.
            if (!dispatcher->processEvents(QEventLoop::AllEvents) || platform::QuitPending()) break;
        }
        int code = 0;
        if (platform::QuitPending(&code)) {
            platform::ClearQuit();
            // Stored so that ExitInstance can answer the code.
            m_msgCur = MSG {nullptr, WM_QUIT, (WPARAM)code, 0, 0, {0, 0}};
            break;
        }
        if (idle && !OnIdle(idleCount++)) idle = false;
        // A quit posted by OnIdle must be seen by the next round, not after a wait that might not
        // end.
        if (!idle && !platform::QuitPending()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            idle = true;
            idleCount = 0;
        }
    }
    return ExitInstance();
}

CWinApp* AfxGetApp() { return g_app; }
void AfxPostQuitMessage(int nExitCode) { PostQuitMessage(nExitCode); }

int AfxWinMain(int argc, char** argv) {
    static int qtArgc;
    // Static because the GUI application refers to the count for as long as it lives.
    qtArgc = argc;
    platform::EnsureApplication(qtArgc, argv);  // the layers' setups run for the program as for the tests
    CWinApp* app = AfxGetApp();
    if (!app) return -1;
    app->SetCommandLine(argc, argv);
    int code;
    if (!app->InitInstance()) {
        if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
        // Drops a quit posted during the failed start, since no loop will take it.
        platform::ClearQuit();
        code = app->ExitInstance();
    } else {
        code = app->Run();
    }
    // Windows still open go now, not in the static destructors after the GUI's own.
    platform::detail::DestroyAllWindows();
    return code;
}
