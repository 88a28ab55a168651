#pragma once
// The application object and its message loop. The program defines one CWinApp subclass as a
// global object; its main() calls AfxWinMain, which creates the GUI application, calls
// InitInstance, runs the loop until the main window is destroyed or PostQuitMessage, and
// answers ExitInstance's code.
#include <string>

#include "platform/Wnd.h"

// The application: start-up, the message loop with idle work, and the end.
class LIRANO_EXPORT CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    CWnd* m_pMainWnd { nullptr };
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
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL PumpMessage();
    CWnd* GetMainWnd() { return m_pMainWnd; }

    // The application profile: the INI file m_pszProfileName names (the executable's name with
    // ".INI" until the program sets another; see SetProfileName).
    LPCTSTR m_pszProfileName { nullptr };
    void SetProfileName(LPCTSTR path);
    CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR def = nullptr);
    UINT GetProfileInt(LPCTSTR section, LPCTSTR entry, int def);
    BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);
    BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);

    // Set by AfxWinMain from the command line.
    void SetCommandLine(int argc, char** argv);

private:
    std::string m_strAppName;
    std::string m_strExeName;
    std::string m_strCmdLine;
    std::string m_strProfileName;
};

LIRANO_EXPORT CWinApp* AfxGetApp();
LIRANO_EXPORT CWnd* AfxGetMainWnd();
LIRANO_EXPORT HINSTANCE AfxGetInstanceHandle();
LIRANO_EXPORT HINSTANCE AfxGetResourceHandle();
LIRANO_EXPORT LPCTSTR AfxGetAppName();
LIRANO_EXPORT void AfxPostQuitMessage(int nExitCode);

// Runs the application object (see above); the value main() returns.
LIRANO_EXPORT int AfxWinMain(int argc, char** argv);
