#pragma once
// Windows: CWnd over a Qt widget, its message procedure with the MFC handlers, and the Win32
// window functions on handles. A handle comes from a table and is never reused, so a stale one
// is safely answered (IsWindow is false). All window calls belong to the GUI thread, except
// PostMessage, SendMessage (waits for the GUI thread), InvalidateRect, IsWindow,
// RegisterWindowMessage and PostQuitMessage.
#include <functional>
#include "platform/wm/CmdUI.h"
#include "platform/wm/ControlDefs.h"
#include "platform/wm/MessageMap.h"
#include "platform/core/Messages.h"
#include "platform/core/Object.h"
#include "platform/wm/OwnerDraw.h"
#include "platform/core/String.h"

class CDC;
class CDataExchange;
class CFont;
class CFrameWnd;
class CMenu;
class CRgn;
class CScrollBar;  // a CWnd subclass with CWnd as its only base
class CWnd;
struct CCreateContext;

// The command code of a plain command (a WM_NOTIFY routes with MAKELONG(code, WM_NOTIFY) and
// an AFX_NOTIFY, an update with CN_UPDATE_COMMAND_UI and the CCmdUI).
#define CN_COMMAND 0

// Window class names of the framework's own windows.
#define AFX_WND "AfxWnd"
#define AFX_WNDCONTROLBAR "AfxControlBar"
#define AFX_WNDFRAMEORVIEW "AfxFrameOrView"

// m_nFlags of CWnd
#define WF_MODALLOOP 0x0008
#define WF_CONTINUEMODAL 0x0010

// The base of everything that takes commands: OnCmdMsg looks the command up in the message
// map (this class's entries, then its bases'); frames, views and documents override it to
// route a command on (active view, its document, the frame, the application).
class LIRANO_EXPORT CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    // nCode CN_COMMAND, a control notification code, MAKELONG(code, WM_NOTIFY) or
    // CN_UPDATE_COMMAND_UI; pHandlerInfo (an AFX_CMDHANDLERINFO) only asks whether a handler
    // exists. Answers whether a handler took it.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

    // The hourglass while a long operation runs (nested calls count).
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

// A window: the object whose procedure gets the messages of one window handle.
class LIRANO_EXPORT CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    ~CWnd() override;  // destroys a window that is still there

    HWND m_hWnd { nullptr };
    HWND m_hWndOwner { nullptr };  // SetOwner; GetOwner falls back to the parent
    UINT m_nFlags { 0 };
    int m_nModalResult { -1 };

    // The special places of SetWindowPos (HWND_TOP, HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST).
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // Safe on a null object, as MFC code relies on.
    HWND GetSafeHwnd() const;
    operator HWND() const { return GetSafeHwnd(); }
    static CWnd* FromHandle(HWND hWnd);           // null for a dead or unknown handle
    static CWnd* FromHandlePermanent(HWND hWnd);  // the same (every window has its object)

    // Creation. The class name picks the window class (null: AFX_WND); for a child window the
    // rectangle is in the parent's client coordinates, else on the screen (CW_USEDEFAULT).
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID,
                        CCreateContext* pContext = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                  int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                  LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                  const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual BOOL DestroyWindow();
    virtual void PostNcDestroy();  // after the last message; self-deleting windows delete here
    virtual void PreSubclassWindow();

    // Binding an object to an existing window (a dialog's control).
    BOOL Attach(HWND hWndNew);
    HWND Detach();
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();

    // Messages
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                                  BOOL bDeep = TRUE, BOOL bOnlyPerm = FALSE);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Standard messages to the handlers below; false for a message it has no handler for.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default();  // DefWindowProc with the message being handled
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    static const MSG* GetCurrentMessage();
    // A command from a menu or an accelerator is dropped when its update handler disables it;
    // a control's notification is first offered back to the control (reflection).
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // A notification the parent reflects back to this control (WM_COMMAND, WM_NOTIFY,
    // WM_DRAWITEM, WM_MEASUREITEM ...); TRUE when the control handled it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    BOOL SendChildNotifyLastMsg(LRESULT* pResult = nullptr);
    static BOOL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = nullptr);

    // Timers
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // Hierarchy
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* pWndNewParent);
    CWnd* GetOwner() const;
    void SetOwner(CWnd* pOwnerWnd);
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);
    CWnd* GetWindow(UINT nCmd) const;
    CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const;
    CWnd* GetTopWindow() const;
    CWnd* GetTopLevelParent() const;
    CWnd* GetDescendantWindow(int nID, BOOL bOnlyPerm = FALSE) const;
    BOOL IsChild(const CWnd* pWnd) const;
    static CWnd* FindWindow(LPCTSTR lpszClassName, LPCTSTR lpszWindowName);
    static CWnd* WindowFromPoint(POINT point);
    static CWnd* GetDesktopWindow();
    CFrameWnd* GetParentFrame() const;    // the nearest frame window above this one
    CFrameWnd* GetTopLevelFrame() const;
    virtual BOOL IsFrameWnd() const { return FALSE; }

    // Geometry (client coordinates have their origin at the client area's top-left).
    void GetClientRect(LPRECT lpRect) const;
    void GetWindowRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const;
    void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;

    // Control bars (WM_SIZEPARENT) take their edges of the client area in Z order; the child
    // with nIDLeftOver gets what is left (reposQuery: only measure into lpRectParam;
    // reposExtra: lpRectParam is a border to leave around the left-over window).
    enum RepositionFlags { reposDefault = 0, reposQuery = 1, reposExtra = 2, reposNoPosLeftOver = 0x8000 };
    void RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag = reposDefault,
                        LPRECT lpRectParam = nullptr, LPCRECT lpRectClient = nullptr, BOOL bStretch = TRUE);
    enum AdjustType { adjustBorder = 0, adjustOutside = 1 };
    virtual void CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType = adjustBorder);
    // Update handlers of the target decide the state of this window's child controls (a dialog
    // bar's buttons); buttons without a handler are disabled when asked.
    void UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    // The menu bar of a top-level window (shown above the client area) and its icons.
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* pMenu);
    void DrawMenuBar();
    CMenu* GetSystemMenu(BOOL bRevert) const;  // none here: null
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const;

    // Text, state and styles
    void SetWindowText(LPCTSTR lpszString);
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    void SetRedraw(BOOL bRedraw = TRUE);

    // Focus, capture, activation
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();
    CWnd* SetActiveWindow();
    static CWnd* GetActiveWindow();
    BOOL SetForegroundWindow();
    static CWnd* GetForegroundWindow();
    void BringWindowToTop();
    BOOL FlashWindow(BOOL bInvert);

    // Window scroll bars (WS_HSCROLL / WS_VSCROLL). A subclass that shares a scroll bar control
    // answers it from GetScrollBarCtrl; the calls then go to that control.
    BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
    BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
    int GetScrollPos(int nBar) const;
    void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const;
    int GetScrollLimit(int nBar);
    void ShowScrollBar(UINT nBar, BOOL bShow = TRUE);
    void EnableScrollBarCtrl(int nBar, BOOL bEnable = TRUE);
    BOOL EnableScrollBar(int nSBFlags, UINT nArrowFlags = ESB_ENABLE_BOTH);
    virtual CScrollBar* GetScrollBarCtrl(int nBar) const;

    // Painting. BeginPaint/GetDC answer null until the painting side provides device contexts.
    CDC* BeginPaint(PAINTSTRUCT* lpPaint);
    void EndPaint(const PAINTSTRUCT* lpPaint);
    CDC* GetDC();
    int ReleaseDC(CDC* pDC);
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE);
    void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr,
                      LPCRECT lpClipRect = nullptr);

    // Modal loops: RunModalLoop handles messages until EndModalLoop, with the owner disabled.
    virtual int RunModalLoop(DWORD dwFlags = 0);
    virtual BOOL ContinueModal();
    virtual void EndModalLoop(int nResult);

    int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);

    // Dialog items: the controls of a dialog, a dialog bar or a form, by their ids.
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const;
    int GetDlgItemText(int nID, CString& rString) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton);  // 0 when none
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
    CWnd* GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
    // Data exchange between members and controls (DDX/DDV in DoDataExchange). A failed
    // exchange has shown its message and focused the control: FALSE.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);
    // This window made from a dialog template with its controls (dialog bars, forms); the
    // template's style holds, WS_CHILD for a child of pParentWnd.
    BOOL CreateDlg(LPCTSTR lpszTemplateName, CWnd* pParentWnd);
    // Tab, Enter, Esc and the arrows of a dialog's keyboard interface (see IsDialogMessage).
    BOOL IsDialogMessage(LPMSG lpMsg);
    BOOL PreTranslateInput(LPMSG lpMsg);
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;

    // The colours of a child control (WM_CTLCOLORxxx): the brush that fills its background,
    // the text colour set in pDC; the control object is offered the message first.
    virtual HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

    // Message handlers with the MFC signatures and the Win32 meanings of their arguments. The
    // base versions give the message its default handling.
    virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
    virtual void OnDestroy();
    virtual void OnNcDestroy();
    virtual void OnClose();
    virtual void OnSize(UINT nType, int cx, int cy);
    virtual void OnMove(int x, int y);
    virtual void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    virtual void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    virtual void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    virtual void OnPaint();
    virtual BOOL OnEraseBkgnd(CDC* pDC);
    virtual void OnTimer(UINT_PTR nIDEvent);
    virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnSysChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnLButtonDown(UINT nFlags, CPoint point);
    virtual void OnLButtonUp(UINT nFlags, CPoint point);
    virtual void OnLButtonDblClk(UINT nFlags, CPoint point);
    virtual void OnRButtonDown(UINT nFlags, CPoint point);
    virtual void OnRButtonUp(UINT nFlags, CPoint point);
    virtual void OnRButtonDblClk(UINT nFlags, CPoint point);
    virtual void OnMButtonDown(UINT nFlags, CPoint point);
    virtual void OnMButtonUp(UINT nFlags, CPoint point);
    virtual void OnMButtonDblClk(UINT nFlags, CPoint point);
    virtual void OnMouseMove(UINT nFlags, CPoint point);
    virtual BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);  // pt on the screen
    virtual void OnSetFocus(CWnd* pOldWnd);
    virtual void OnKillFocus(CWnd* pNewWnd);
    virtual void OnCaptureChanged(CWnd* pWnd);
    virtual void OnContextMenu(CWnd* pWnd, CPoint pos);  // pos on the screen; (-1, -1) by key
    virtual BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    virtual LRESULT OnNcHitTest(CPoint point);
    virtual void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    virtual void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    virtual void OnShowWindow(BOOL bShow, UINT nStatus);
    virtual void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    virtual void OnEnable(BOOL bEnable);
    virtual UINT OnGetDlgCode();
    virtual void OnSysCommand(UINT nID, LPARAM lParam);
    virtual void OnNcPaint();  // sent after WM_PAINT of a control bar; windows have no frame to paint
    virtual void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);  // default: reflected
    virtual void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    virtual void OnInitMenu(CMenu* pMenu);
    virtual void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    virtual void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
    virtual int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    virtual void OnCancelMode();

    // PreTranslateMessage from the message's window up through its parents (owners for popup
    // windows) until hWndStop; TRUE when one of them took the message.
    static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);

private:
    explicit CWnd(HWND special);  // the special places above
};

// Registered window classes (AfxRegisterWndClass gives a name per distinct combination).
LIRANO_EXPORT LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr,
                                          HBRUSH hbrBackground = nullptr, HICON hIcon = nullptr);
LIRANO_EXPORT BOOL AfxRegisterClass(WNDCLASS* lpWndClass);
LIRANO_EXPORT WORD RegisterClass(const WNDCLASS* lpWndClass);
LIRANO_EXPORT BOOL GetClassInfo(HINSTANCE hInstance, LPCTSTR lpszClassName, WNDCLASS* lpWndClass);
LIRANO_EXPORT int GetClassName(HWND hWnd, LPTSTR lpClassName, int nMaxCount);

// Messages
LIRANO_EXPORT LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LIRANO_EXPORT BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LIRANO_EXPORT void PostQuitMessage(int nExitCode);
LIRANO_EXPORT UINT RegisterWindowMessage(LPCTSTR lpString);  // 0xC000..0xFFFF, 0 on failure
LIRANO_EXPORT LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// The first posted message for hWnd or its children ((HWND)-1: messages to no window; null:
// any) within the range (0, 0: any), removed with PM_REMOVE; the caller dispatches it. WM_QUIT
// comes whatever the filters. Sent messages, input, paints and timers are handled inside.
// GUI thread only.
LIRANO_EXPORT BOOL PeekMessage(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                               UINT wRemoveMsg);
LIRANO_EXPORT BOOL TranslateMessage(const MSG* lpMsg);
LIRANO_EXPORT BOOL MessageBeep(UINT uType);                // any thread
LIRANO_EXPORT BOOL Beep(DWORD dwFreq, DWORD dwDuration);  // the system's beep; no tone control
LIRANO_EXPORT LRESULT DispatchMessage(const MSG* lpMsg);
LIRANO_EXPORT DWORD GetMessagePos();   // screen position of the current message
LIRANO_EXPORT LONG GetMessageTime();
LIRANO_EXPORT UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
LIRANO_EXPORT BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// The window rectangle a client rectangle needs with these styles.
LIRANO_EXPORT BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);
LIRANO_EXPORT BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu);

// Several windows placed at once: the positions are collected and applied by
// EndDeferWindowPos (each as SetWindowPos).
LIRANO_EXPORT HDWP BeginDeferWindowPos(int nNumWindows);
LIRANO_EXPORT HDWP DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy,
                                  UINT uFlags);
LIRANO_EXPORT BOOL EndDeferWindowPos(HDWP hWinPosInfo);

// Windows by handle
LIRANO_EXPORT BOOL IsWindow(HWND hWnd);  // any thread
LIRANO_EXPORT BOOL DestroyWindow(HWND hWnd);
LIRANO_EXPORT BOOL ShowWindow(HWND hWnd, int nCmdShow);
LIRANO_EXPORT BOOL IsWindowVisible(HWND hWnd);
LIRANO_EXPORT BOOL EnableWindow(HWND hWnd, BOOL bEnable);
LIRANO_EXPORT BOOL IsWindowEnabled(HWND hWnd);
LIRANO_EXPORT BOOL SetWindowText(HWND hWnd, LPCTSTR lpString);
LIRANO_EXPORT int GetWindowText(HWND hWnd, LPTSTR lpString, int nMaxCount);
LIRANO_EXPORT int GetWindowTextLength(HWND hWnd);
LIRANO_EXPORT HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
LIRANO_EXPORT int GetDlgCtrlID(HWND hWnd);
LIRANO_EXPORT HWND GetParent(HWND hWnd);  // the owner for a WS_POPUP top-level window
LIRANO_EXPORT HWND SetParent(HWND hWndChild, HWND hWndNewParent);
LIRANO_EXPORT HWND GetWindow(HWND hWnd, UINT uCmd);
LIRANO_EXPORT HWND GetTopWindow(HWND hWnd);  // null: the top-level window on top
LIRANO_EXPORT HWND GetNextWindow(HWND hWnd, UINT wCmd);
LIRANO_EXPORT HWND GetDesktopWindow();
LIRANO_EXPORT HWND GetAncestor(HWND hWnd, UINT gaFlags);
LIRANO_EXPORT BOOL IsChild(HWND hWndParent, HWND hWnd);
LIRANO_EXPORT HWND FindWindow(LPCTSTR lpClassName, LPCTSTR lpWindowName);
LIRANO_EXPORT HWND FindWindowEx(HWND hWndParent, HWND hWndChildAfter, LPCTSTR lpszClass,
                                LPCTSTR lpszWindow);
LIRANO_EXPORT BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
LIRANO_EXPORT BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
LIRANO_EXPORT HWND WindowFromPoint(POINT point);
LIRANO_EXPORT BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
LIRANO_EXPORT BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
LIRANO_EXPORT BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
LIRANO_EXPORT BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
LIRANO_EXPORT int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);
LIRANO_EXPORT BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint);
LIRANO_EXPORT BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy,
                                UINT uFlags);
LIRANO_EXPORT BOOL IsIconic(HWND hWnd);
LIRANO_EXPORT BOOL IsZoomed(HWND hWnd);
LIRANO_EXPORT LONG GetWindowLong(HWND hWnd, int nIndex);
LIRANO_EXPORT LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong);
LIRANO_EXPORT LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex);
LIRANO_EXPORT LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
LIRANO_EXPORT HWND SetFocus(HWND hWnd);
LIRANO_EXPORT HWND GetFocus();
LIRANO_EXPORT HWND SetCapture(HWND hWnd);
LIRANO_EXPORT BOOL ReleaseCapture();
LIRANO_EXPORT HWND GetCapture();
LIRANO_EXPORT HWND SetActiveWindow(HWND hWnd);
LIRANO_EXPORT HWND GetActiveWindow();
LIRANO_EXPORT BOOL SetForegroundWindow(HWND hWnd);
LIRANO_EXPORT HWND GetForegroundWindow();
LIRANO_EXPORT BOOL BringWindowToTop(HWND hWnd);
LIRANO_EXPORT BOOL FlashWindow(HWND hWnd, BOOL bInvert);
LIRANO_EXPORT SHORT GetKeyState(int nVirtKey);       // high bit: down; low bit: toggled
LIRANO_EXPORT SHORT GetAsyncKeyState(int vKey);
LIRANO_EXPORT BOOL GetCursorPos(LPPOINT lpPoint);

// Scroll bars by handle (SB_CTL goes to a scroll bar control through its SBM_ messages).
#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define SBM_ENABLE_ARROWS 0x00E4
#define SBM_SETRANGEREDRAW 0x00E6
#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA
LIRANO_EXPORT int SetScrollInfo(HWND hWnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw);
LIRANO_EXPORT BOOL GetScrollInfo(HWND hWnd, int nBar, LPSCROLLINFO lpsi);
LIRANO_EXPORT int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw);
LIRANO_EXPORT int GetScrollPos(HWND hWnd, int nBar);
LIRANO_EXPORT BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw);
LIRANO_EXPORT BOOL GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos);
LIRANO_EXPORT BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow);
LIRANO_EXPORT BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows);

// Painting by handle. BeginPaint's DC comes from the painting side (null until it exists).
LIRANO_EXPORT HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint);
LIRANO_EXPORT BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
LIRANO_EXPORT HDC GetDC(HWND hWnd);
LIRANO_EXPORT int ReleaseDC(HWND hWnd, HDC hDC);
LIRANO_EXPORT BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);  // any thread
LIRANO_EXPORT BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
LIRANO_EXPORT BOOL UpdateWindow(HWND hWnd);
LIRANO_EXPORT BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags);
LIRANO_EXPORT BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
LIRANO_EXPORT BOOL ScrollWindow(HWND hWnd, int XAmount, int YAmount, const RECT* lpRect,
                                const RECT* lpClipRect);

// The items of a dialog (or any window) by their ids.
LIRANO_EXPORT BOOL SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCTSTR lpString);
LIRANO_EXPORT UINT GetDlgItemText(HWND hDlg, int nIDDlgItem, LPTSTR lpString, int cchMax);
LIRANO_EXPORT BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
// The value of the item's text: leading blanks and a sign (bSigned) allowed, nothing after the
// digits; *lpTranslated FALSE (and 0) for anything else or an overflow.
LIRANO_EXPORT UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
LIRANO_EXPORT BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
LIRANO_EXPORT UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
LIRANO_EXPORT BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
LIRANO_EXPORT LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);

// The screen and the system's settings.
LIRANO_EXPORT int GetSystemMetrics(int nIndex);
LIRANO_EXPORT BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);

// The message pump of the GUI thread: handles one wait's worth of messages; FALSE after
// PostQuitMessage (the quit stays pending for the loops outside).
LIRANO_EXPORT BOOL AfxPumpMessage();

namespace platform {

// Whether PostQuitMessage was called (and not yet taken by PeekMessage), with its code.
LIRANO_EXPORT bool QuitPending(int* exitCode = nullptr);
LIRANO_EXPORT void ClearQuit();

// Whether a box or a modal dialog is open on the GUI thread: what comes meanwhile and would open
// a box of its own (a notice) can wait for it to close.
LIRANO_EXPORT bool ModalOpen();
// What comes by itself and would open a box or a window (a notice, a viewer, the exit question
// of a close asked meanwhile) waits for the boxes: `call` runs at once when no box or modal
// dialog is open and nothing waits, else right after the last one has closed and the code that
// asked it has had its answer. Calls run one at a time in the order asked: one that opens a box
// holds those after it until its box closes, and one that waited and showed a window that took
// the keyboard (a notice) holds them until that window closes or hides, so that notices that
// waited come one at a time. A call whose window is gone by then is dropped. GUI thread.
LIRANO_EXPORT void WhenNoBoxOpen(HWND hWnd, std::function<void()> call);
// The innermost box or modal dialog of ours open now (the toolkit's left out); null when none is.
// A window that it asks for belongs to it: the box holds every other one.
LIRANO_EXPORT HWND ModalWindow();
// The focus for a window whose top-level window may not be the active one: at once when it is;
// else the window has it when the activation comes back to its top-level window (another window
// of ours the user reads keeps the keyboard meanwhile). SetFocus would activate that window.
LIRANO_EXPORT void SetFocusWhenActivated(HWND hWnd);

// For benches: called on the GUI thread each time a window procedure called from outside any
// other has returned, so that a state is seen the moment a message made it, not when the loop
// next comes round. An empty function removes it.
using MessageObserver = std::function<void(HWND hWnd, UINT message)>;
LIRANO_EXPORT void SetMessageObserver(MessageObserver observer);

}  // namespace platform
