#pragma once
// The application object and its message loop. The program defines one CWinApp subclass as a
// global object; its main() calls AfxWinMain, which creates the GUI application, calls
// InitInstance, runs the loop until the main window is destroyed or PostQuitMessage, and
// answers ExitInstance's code.
#include <string>
#include <vector>

#include "platform/core/Collections.h"
#include "platform/core/Module.h"
#include "platform/wm/WinThread.h"

class CDocTemplate;
class CDocument;

// What the command line asks for: a new document (the default) or a file to open.
class LIRANO_EXPORT CCommandLineInfo : public CObject {
public:
    enum ShellCommand { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };
    ShellCommand m_nShellCommand { FileNew };
    BOOL m_bShowSplash { TRUE };
    BOOL m_bRunEmbedded { FALSE };
    BOOL m_bRunAutomated { FALSE };
    CString m_strFileName;

    // One argument; bFlag when it began with '-' or '/' (then without that character).
    virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);
};

// The application: start-up, the message loop with idle work, and the end.
class LIRANO_EXPORT CWinApp : public CWinThread {
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    HINSTANCE m_hInstance { nullptr };
    LPCTSTR m_pszAppName { nullptr };  // the program's name unless the constructor was given one
    LPCTSTR m_pszExeName { nullptr };  // the executable's name without folder and extension
    LPTSTR m_lpCmdLine { nullptr };    // the arguments after the program's name, GBK
    int m_nCmdShow { SW_SHOWNORMAL };
    MSG m_msgCur {};

    virtual BOOL InitInstance();
    virtual int ExitInstance();          // the code PostQuitMessage gave
    virtual int Run();                   // the message loop; answers ExitInstance()
    virtual BOOL OnIdle(LONG lCount);    // TRUE: more idle work wanted
    virtual BOOL PumpMessage();

    // Documents: the templates the program registers (owned by the application), File New and
    // Open, and the start-up's shell command (ProcessShellCommand: FALSE when no main window
    // came of it).
    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);
    afx_msg void OnFileNew();
    afx_msg void OnFileOpen();
    afx_msg void OnAppExit();

    // The application profile: the INI file m_pszProfileName names (the executable's name with
    // ".INI" until the program sets another with SetProfileName, or by assigning
    // m_pszProfileName as MFC programs do), and the recent-file list it keeps.
    LPCTSTR m_pszProfileName { nullptr };
    void SetProfileName(LPCTSTR path);
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    CStringArray m_recentFiles;

    // Cursors and icons: the program's resources and the standard ones.
    HCURSOR LoadCursor(UINT nIDResource) const;
    HCURSOR LoadCursor(LPCTSTR lpszResourceName) const;
    HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const;
    HCURSOR LoadOEMCursor(UINT nIDCursor) const;
    HICON LoadIcon(UINT nIDResource) const;
    HICON LoadIcon(LPCTSTR lpszResourceName) const;
    HICON LoadStandardIcon(LPCTSTR lpszIconName) const;
    virtual void DoWaitCursor(int nCode);  // 1 begin, -1 end, 0 restore

    // Set by AfxWinMain from the command line.
    void SetCommandLine(int argc, char** argv);

private:
    std::string m_strAppName;
    std::string m_strExeName;
    std::string m_strCmdLine;
    std::string m_strProfileName;
    std::vector<std::string> m_args;  // the arguments after the program's name, GBK
    CPtrList m_templateList;
    void SyncProfileName();  // a program that assigned m_pszProfileName: the profile follows
};

LIRANO_EXPORT CWinApp* AfxGetApp();
LIRANO_EXPORT void AfxPostQuitMessage(int nExitCode);

// Runs the application object (see above); the value main() returns.
LIRANO_EXPORT int AfxWinMain(int argc, char** argv);
