#include "platform/wm/WinThread.h"

namespace {

CWinThread* g_thread = nullptr;

}  // namespace

CWinThread::CWinThread() { g_thread = this; }

CWinThread::~CWinThread() {
    if (g_thread == this) g_thread = nullptr;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
    if (!pMsg->hwnd) return FALSE;
    CWnd* main = m_pMainWnd;
    if (CWnd::WalkPreTranslateTree(main ? main->m_hWnd : nullptr, pMsg)) return TRUE;
    // A window outside the main window's tree (a modeless popup) still meets the main
    // window's keys last.
    if (main && main->m_hWnd) {
        CWnd* w = CWnd::FromHandle(pMsg->hwnd);
        if (w && w->GetTopLevelParent() != main) return main->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

CWinThread* AfxGetThread() { return g_thread; }
CWnd* AfxGetMainWnd() { return g_thread ? g_thread->m_pMainWnd : nullptr; }
