#pragma once
// The GUI thread's object: its main window and the pre-translation of its messages. The
// application object is the one the program has (CWinApp derives from it); the window layer
// reaches it through AfxGetThread.
#include "platform/wm/Wnd.h"

class LIRANO_EXPORT CWinThread : public CCmdTarget {
public:
    CWinThread();
    ~CWinThread() override;

    CWnd* m_pMainWnd { nullptr };  // its end ends the program
    CWnd* GetMainWnd() { return m_pMainWnd; }

    // A message on its way to its window: the window and its parents up to the main window
    // see it first, then the main window for a window outside its tree.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
};

LIRANO_EXPORT CWinThread* AfxGetThread();  // null until the application object exists
LIRANO_EXPORT CWnd* AfxGetMainWnd();
