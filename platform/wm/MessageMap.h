#pragma once
// Message maps: the declarative tables through which commands, notifications and custom
// messages reach member functions, in MFC's shape:
//
//     class CMainFrame : public CFrameWnd {
//         ...
//         afx_msg LRESULT OnFrameCommand(WPARAM wParam, LPARAM lParam);
//         afx_msg void OnFormulaManager();
//         afx_msg void OnUpdateDrawToolBar(CCmdUI* pCmdUI);
//         DECLARE_MESSAGE_MAP()
//     };
//
//     BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
//         ON_MESSAGE(WM_FRAME_COMMAND, &CMainFrame::OnFrameCommand)
//         ON_COMMAND(33185, &CMainFrame::OnFormulaManager)
//         ON_UPDATE_COMMAND_UI(33201, &CMainFrame::OnUpdateDrawToolBar)
//     END_MESSAGE_MAP()
//
// Handlers are given as pointers to members. A class's entries are searched first, then its
// base class's map. The standard window messages (WM_PAINT, WM_LBUTTONDOWN, ...) reach the
// virtual handlers of CWnd (OnPaint, OnLButtonDown, ...) whether or not the map names them:
// their ON_WM_ macros are accepted and add no entry. A custom message found in the map is
// handled there; everything else goes the virtual way.
#include "platform/core/Types.h"

class CCmdTarget;
class CCmdUI;
struct NMHDR;

#define afx_msg

// nCode of OnCmdMsg for the update of a command's user interface (pExtra is the CCmdUI).
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))
// Messages a parent reflects back to the child control that sent them (ON_..._REFLECT).
#define WM_REFLECT_BASE 0xBC00

// What one message or command hands a map entry's handler.
struct AFX_MSGCALL {
    UINT nMessage;     // WM_COMMAND, WM_NOTIFY, or the window message
    UINT nCode;        // notification code (commands: CN_COMMAND / CN_UPDATE_COMMAND_UI)
    UINT nID;          // command or control id
    WPARAM wParam;
    LPARAM lParam;
    void* pExtra;      // CCmdUI* of an update, AFX_NOTIFY* of a WM_NOTIFY
    LRESULT* pResult;  // window messages
};

// Runs the handler of one entry for its target; FALSE when routing should go on (a
// ContinueRouting update handler, an ON_COMMAND_EX handler answering FALSE).
typedef BOOL (*AFX_PMSGCALL)(CCmdTarget* pTarget, const AFX_MSGCALL& call);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;                     // WM_COMMAND, WM_NOTIFY, a window message; 0 ends the map
    UINT nCode;                        // control or notification code
    UINT nID;                          // first control id (0 for window messages)
    UINT nLastID;                      // last control id of a range
    const UINT* pnRegisteredMessage;   // ON_REGISTERED_MESSAGE: the variable holding the id
    AFX_PMSGCALL pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// OnCmdMsg's answer when asked only whether a handler exists.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    const AFX_MSGMAP_ENTRY* pEntry;
};

// What OnNotify hands OnCmdMsg for WM_NOTIFY (its nCode is MAKELONG(code, WM_NOTIFY)).
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

#define DECLARE_MESSAGE_MAP()                               \
protected:                                                  \
    static const AFX_MSGMAP* GetThisMessageMap();           \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                   \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                            \
        using ThisClass [[maybe_unused]] = theClass;                             \
        using TheBaseClass = baseClass;                                          \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                          \
            {0, 0, 0, 0, nullptr, nullptr}};                                       \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
        return &messageMap;                                                        \
    }

// The entry's handler body: `p` is the target as ThisClass, `c` the call.
#define LIRANO_MSGCALL(body) \
    [](CCmdTarget* pTarget_, const AFX_MSGCALL& c) -> BOOL { \
        auto* p = static_cast<ThisClass*>(pTarget_);          \
        (void)c;                                              \
        body                                                  \
    }

// Commands: void f().
#define ON_COMMAND(id, memberFxn) \
    {WM_COMMAND, 0, (UINT)(id), (UINT)(id), nullptr, LIRANO_MSGCALL((p->*(memberFxn))(); return TRUE;)},
// BOOL f(UINT nID): FALSE lets the command go on to the next target.
#define ON_COMMAND_EX(id, memberFxn) \
    {WM_COMMAND, 0, (UINT)(id), (UINT)(id), nullptr, LIRANO_MSGCALL(return (p->*(memberFxn))(c.nID);)},
// void f(UINT nID).
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    {WM_COMMAND, 0, (UINT)(id), (UINT)(idLast), nullptr, LIRANO_MSGCALL((p->*(memberFxn))(c.nID); return TRUE;)},
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn) \
    {WM_COMMAND, 0, (UINT)(id), (UINT)(idLast), nullptr, LIRANO_MSGCALL(return (p->*(memberFxn))(c.nID);)},

// Update handlers: void f(CCmdUI*); the CCmdUI's m_nID tells which command of a range.
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                              \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(id), nullptr,                  \
     LIRANO_MSGCALL(return AfxCallUpdateHandler(c, [&](CCmdUI* u) { (p->*(memberFxn))(u); });)},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(idLast), nullptr,              \
     LIRANO_MSGCALL(return AfxCallUpdateHandler(c, [&](CCmdUI* u) { (p->*(memberFxn))(u); });)},

// Control notifications through WM_COMMAND: void f() / void f(UINT nID).
#define ON_CONTROL(code, id, memberFxn) \
    {WM_COMMAND, (UINT)(WORD)(code), (UINT)(id), (UINT)(id), nullptr, LIRANO_MSGCALL((p->*(memberFxn))(); return TRUE;)},
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn)                                      \
    {WM_COMMAND, (UINT)(WORD)(code), (UINT)(id), (UINT)(idLast), nullptr,                  \
     LIRANO_MSGCALL((p->*(memberFxn))(c.nID); return TRUE;)},
// The same notification handled by the control itself.
#define ON_CONTROL_REFLECT(code, memberFxn)                                                \
    {WM_REFLECT_BASE + WM_COMMAND, (UINT)(WORD)(code), 0, 0, nullptr,                      \
     LIRANO_MSGCALL((p->*(memberFxn))(); return TRUE;)},

// WM_NOTIFY: void f(NMHDR*, LRESULT*) / void f(UINT nID, NMHDR*, LRESULT*).
#define ON_NOTIFY(code, id, memberFxn)                                                     \
    {WM_NOTIFY, (UINT)(WORD)(code), (UINT)(id), (UINT)(id), nullptr,                       \
     LIRANO_MSGCALL(auto* n_ = static_cast<AFX_NOTIFY*>(c.pExtra);                         \
                    (p->*(memberFxn))(n_->pNMHDR, n_->pResult); return TRUE;)},
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                                       \
    {WM_NOTIFY, (UINT)(WORD)(code), (UINT)(id), (UINT)(idLast), nullptr,                   \
     LIRANO_MSGCALL(auto* n_ = static_cast<AFX_NOTIFY*>(c.pExtra);                         \
                    (p->*(memberFxn))(c.nID, n_->pNMHDR, n_->pResult); return TRUE;)},
// BOOL f(UINT nID, NMHDR*, LRESULT*): FALSE lets the notification go on.
#define ON_NOTIFY_EX(code, id, memberFxn)                                                  \
    {WM_NOTIFY, (UINT)(WORD)(code), (UINT)(id), (UINT)(id), nullptr,                       \
     LIRANO_MSGCALL(auto* n_ = static_cast<AFX_NOTIFY*>(c.pExtra);                         \
                    return (p->*(memberFxn))(c.nID, n_->pNMHDR, n_->pResult);)},
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                 \
    {WM_REFLECT_BASE + WM_NOTIFY, (UINT)(WORD)(code), 0, 0, nullptr,                       \
     LIRANO_MSGCALL(auto* n_ = static_cast<AFX_NOTIFY*>(c.pExtra);                         \
                    (p->*(memberFxn))(n_->pNMHDR, n_->pResult); return TRUE;)},

// Custom window messages: LRESULT f(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                                     \
    {(UINT)(message), 0, 0, 0, nullptr,                                                    \
     LIRANO_MSGCALL(*c.pResult = (LRESULT)(p->*(memberFxn))(c.wParam, c.lParam); return TRUE;)},
// The message id is read from the variable when a message arrives (RegisterWindowMessage).
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                 \
    {0xC000, 0, 0, 0, &(nMessageVariable),                                                 \
     LIRANO_MSGCALL(*c.pResult = (LRESULT)(p->*(memberFxn))(c.wParam, c.lParam); return TRUE;)},

// Button, edit, list box, combo box and static notifications.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(5, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(6, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(7, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(0x0100, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(0x0200, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(0x0300, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(0x0400, id, memberFxn)
#define ON_EN_ERRSPACE(id, memberFxn) ON_CONTROL(0x0500, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(0x0501, id, memberFxn)
#define ON_EN_HSCROLL(id, memberFxn) ON_CONTROL(0x0601, id, memberFxn)
#define ON_EN_VSCROLL(id, memberFxn) ON_CONTROL(0x0602, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(1, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(2, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(3, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(4, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(5, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(1, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(2, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(3, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(4, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(5, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(6, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(7, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(8, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(9, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(10, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(1, id, memberFxn)
#define ON_BN_CLICKED_REFLECT(memberFxn) ON_CONTROL_REFLECT(0, memberFxn)

// Standard window messages: handled by the virtual handlers; no entry needed.
#define ON_WM_CREATE()
#define ON_WM_DESTROY()
#define ON_WM_NCDESTROY()
#define ON_WM_CLOSE()
#define ON_WM_SIZE()
#define ON_WM_MOVE()
#define ON_WM_WINDOWPOSCHANGING()
#define ON_WM_WINDOWPOSCHANGED()
#define ON_WM_GETMINMAXINFO()
#define ON_WM_PAINT()
#define ON_WM_NCPAINT()
#define ON_WM_ERASEBKGND()
#define ON_WM_TIMER()
#define ON_WM_KEYDOWN()
#define ON_WM_KEYUP()
#define ON_WM_CHAR()
#define ON_WM_SYSKEYDOWN()
#define ON_WM_SYSKEYUP()
#define ON_WM_SYSCHAR()
#define ON_WM_LBUTTONDOWN()
#define ON_WM_LBUTTONUP()
#define ON_WM_LBUTTONDBLCLK()
#define ON_WM_RBUTTONDOWN()
#define ON_WM_RBUTTONUP()
#define ON_WM_RBUTTONDBLCLK()
#define ON_WM_MBUTTONDOWN()
#define ON_WM_MBUTTONUP()
#define ON_WM_MBUTTONDBLCLK()
#define ON_WM_MOUSEMOVE()
#define ON_WM_MOUSEWHEEL()
#define ON_WM_MOUSEACTIVATE()
#define ON_WM_SETFOCUS()
#define ON_WM_KILLFOCUS()
#define ON_WM_CAPTURECHANGED()
#define ON_WM_CONTEXTMENU()
#define ON_WM_SETCURSOR()
#define ON_WM_NCHITTEST()
#define ON_WM_HSCROLL()
#define ON_WM_VSCROLL()
#define ON_WM_SHOWWINDOW()
#define ON_WM_ACTIVATE()
#define ON_WM_ENABLE()
#define ON_WM_GETDLGCODE()
#define ON_WM_SYSCOMMAND()
#define ON_WM_DRAWITEM()
#define ON_WM_MEASUREITEM()
#define ON_WM_INITMENU()
#define ON_WM_INITMENUPOPUP()
#define ON_WM_MENUSELECT()
#define ON_WM_CANCELMODE()

// Runs an update handler; FALSE when it called ContinueRouting.
template <class F>
BOOL AfxCallUpdateHandler(const AFX_MSGCALL& c, F&& call);
