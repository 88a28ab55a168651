// CWnd: the C++ object of a window, its message procedure with the MFC handlers, the generic
// DefWindowProc and modal loops.
#include "platform/wm/Wnd.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/EventLoop.h"
#include "platform/core/Module.h"
#include "platform/wm/Menu.h"
#include "platform/wm/WinThread.h"
#include "platform/wm/detail/WindowText.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/detail/Surface.h"
#include "platform/wm/detail/WndData.h"

using namespace platform::detail;

// Implements window objects over a handle-based window layer whose widgets are Qt's. WindowProc
// gives a message to OnWndMsg, which tries the custom entries of the message map and then a
// virtual handler; the base handlers end in Default, which passes the current message on to the
// generic DefWindowProc. Commands and notifications go through OnCommand or OnNotify to OnCmdMsg,
// where the map is searched by id and code. Many other methods call the function of the same name
// with m_hWnd and turn a returned handle back into an object with FromHandle. Modal loops share
// the list g_modals, from which a scope disables other windows and restores them, and a queue of
// calls that wait until no box is open.
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

// ---- Message maps and command routing ------------------------------------------------------

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    // The zero entry ends the table, since the search loops stop at nMessage 0. The null base
    // pointer in the map below ends the chain of maps.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

// Virtual, so the walks that start here see the map of the most derived class first.
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Finds the handler for a command id and either runs it or, with pHandlerInfo, only reports it.
// nCode packs two values: the message in the high word and the notification code in the low word,
// with a zero high word meaning WM_COMMAND. So MAKELONG(5, WM_NOTIFY) searches for WM_NOTIFY
// entries with code 5, and a plain 5 for WM_COMMAND entries with code 5.
BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    UINT nMsg = 0;
    UINT code = (UINT)nCode;
    // The update code is compared whole with the entry's code, so it must not be split into words.
    if (code != CN_UPDATE_COMMAND_UI) {
        nMsg = HIWORD(code);
        code = LOWORD(code);
    }
    if (nMsg == 0) nMsg = WM_COMMAND;
    // Goes from the derived class's map to its bases, so a derived entry hides a base entry for
    // the same id and code.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nMessage; ++e) {
            // Entries for registered messages belong to OnWndMsg and are passed over here.
            if (e->nMessage != nMsg || e->nCode != code || e->pnRegisteredMessage) continue;
            // An entry covers an inclusive range of ids, so an entry for a single id needs nLastID
            // equal to nID.
            if (nID < e->nID || nID > e->nLastID) continue;
            // A caller that passes pHandlerInfo only asks whether a handler exists. DoUpdate
            // relies on this: the command itself must not run while its button is being updated.
            if (pHandlerInfo) {
                auto* info = static_cast<AFX_CMDHANDLERINFO*>(pHandlerInfo);
                info->pTarget = this;
                info->pEntry = e;
                return TRUE;
            }
            AFX_MSGCALL call {nMsg, code, nID, 0, 0, pExtra, nullptr};
            // The handler's own answer is returned. If it is FALSE, later entries and base maps
            // are still not tried.
            return e->pfn(this, call);
        }
    }
    return FALSE;
}

// ---- CCmdUI --------------------------------------------------------------------------------

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF) return TRUE;  // separators and unknown ids
    // Both flags are cleared first because one CCmdUI serves several controls in turn, as in
    // UpdateDialogControls. A flag left from the previous control would hide a missing handler.
    m_bEnableChanged = FALSE;
    m_bContinueRouting = FALSE;
    BOOL bResult = pTarget->OnCmdMsg(m_nID, (int)CN_UPDATE_COMMAND_UI, this, nullptr);
    // No update handler has called Enable, so the state follows from whether a command handler
    // exists. The CN_COMMAND search below finds that out without running the handler.
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info {nullptr, nullptr};
        BOOL bHandler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
        Enable(bHandler);
        bResult = TRUE;
    }
    return bResult;
}

// Only records the state and touches no control. OnCommand uses this to ask whether a command is
// enabled before it runs it.
void CTestCmdUI::Enable(BOOL bOn) {
    m_bEnabled = bOn;
    m_bEnableChanged = TRUE;
}

namespace {

// DCs handed out by CWnd::GetDC, so that ReleaseDC finds their handles.
std::unordered_map<CDC*, HDC>& ClientDCs() {
    static std::unordered_map<CDC*, HDC> map;
    return map;
}

HWND HwndOf(const CWnd* w) { return w ? w->m_hWnd : nullptr; }

// Made at the first call and kept until the program ends, so FromHandle and GetDesktopWindow
// return the same pointer each time.
CWnd* DesktopObject() {
    static CWnd* desktop = [] {
        auto* w = new CWnd;
        w->m_hWnd = ::GetDesktopWindow();
        return w;
    }();
    return desktop;
}

// The scroll bar control of a window's bar when the window has one (a splitter's shared bars).
// A CScrollBar has CWnd as its only base, so the pointer is the CWnd's.
HWND BarTarget(const CWnd* w, int* nBar) {
    // nBar is both input and output: when a separate control stands in for the bar, the code
    // becomes SB_CTL to match the returned handle. Callers must pass the two on together. Other
    // codes go to the window itself unchanged.
    if (*nBar == SB_HORZ || *nBar == SB_VERT) {
        if (CScrollBar* sb = w->GetScrollBarCtrl(*nBar)) {
            *nBar = SB_CTL;
            return reinterpret_cast<CWnd*>(sb)->m_hWnd;
        }
    }
    return w->m_hWnd;
}

// Only a window without a parent shows its text as a title here. For a child the text just stays
// in the record.
void ApplyTitle(WndData* d) {
    if (!d->parent && d->widget) d->widget->setWindowTitle(ToQString(d->text));
}

// DefWindowProc of WM_CTLCOLORxxx: the system colours for the kind of control.
HBRUSH DefaultCtlColor(HDC hdc, UINT message) {
    // These two colours serve dialogs, static controls and message boxes; the switch changes only
    // what differs for the other kinds.
    int bk = COLOR_3DFACE;
    int text = COLOR_WINDOWTEXT;
    switch (message) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: bk = COLOR_WINDOW; break;
    case WM_CTLCOLORSCROLLBAR: bk = COLOR_SCROLLBAR; break;
    case WM_CTLCOLORBTN: text = COLOR_BTNTEXT; break;
    default: break;
    }
    // The text and background colours go into the DC as well as the brush, so that text drawn with
    // a filled background matches the area around it.
    if (CDC* dc = DCFromHandle(hdc)) {
        dc->SetTextColor(GetSysColor(text));
        dc->SetBkColor(GetSysColor(bk));
    }
    return GetSysColorBrush(bk);
}

// Sorts a screen point into client area, scroll bar strip, border or nowhere. QRect's right() is
// the last column inside: a client area starting at x 2 and 100 wide has right() 101, so x 102 on
// a client row is HTVSCROLL when the style has that bar. The corner below and beside the client
// area meets neither strip test and is HTBORDER.
LRESULT HitTest(WndData* d, QPoint screen) {
    if (!d->widget) return HTNOWHERE;
    QPoint local = d->widget->mapFromGlobal(screen);
    if (!d->widget->rect().contains(local)) return HTNOWHERE;
    QRect client = ClientAreaOf(d);
    if (client.contains(local)) return HTCLIENT;
    if ((d->style & WS_VSCROLL) && local.x() > client.right() && local.y() >= client.top() && local.y() <= client.bottom())
        return HTVSCROLL;
    if ((d->style & WS_HSCROLL) && local.y() > client.bottom() && local.x() >= client.left() && local.x() <= client.right())
        return HTHSCROLL;
    return HTBORDER;
}

}  // namespace

// ---- The generic window procedure ----------------------------------------------------------

LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WndData* d = Data(hWnd);
    // A handle without a record, such as one whose window is gone, gets the answer 0.
    if (!d) return 0;
    // The class's own procedure goes first. When it returns true the message is done and r is the
    // result; otherwise the general handling below goes on.
    if (d->cls.proc) {
        LRESULT r = 0;
        if (d->cls.proc(hWnd, message, wParam, lParam, &r)) return r;
        // The class procedure may have destroyed the window, so the record is fetched again and
        // the old pointer is not used.
        if (!(d = Data(hWnd))) return 0;
    }
    // For a window that does not draw itself, input is offered to ForwardInputDefault. If that
    // takes it, the switch below is skipped, including the context menu made from WM_RBUTTONUP.
    if (!d->selfDrawn && IsInputMessage(message) && ForwardInputDefault(d, message, wParam, lParam)) return 0;
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        // The name given at creation is stored first, because ApplyTitle reads the title from the
        // record.
        if (cs && cs->lpszName) d->text = cs->lpszName;
        ApplyTitle(d);
        return TRUE;
    }
    // Closing means destroying unless a handler takes WM_CLOSE and does not pass it on.
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_SETTEXT:
        d->text = lParam ? reinterpret_cast<LPCTSTR>(lParam) : "";
        ApplyTitle(d);
        return TRUE;
    case WM_GETTEXT:
        // wParam is the size of the buffer and lParam its address; with either missing there is
        // nowhere to write.
        if (!wParam || !lParam) return 0;
        CopyGbk(reinterpret_cast<char*>(lParam), wParam, d->text);
        // The length is taken from the buffer and not from d->text, because the copy may have been
        // cut to fit.
        return (LRESULT)strlen(reinterpret_cast<char*>(lParam));
    case WM_GETTEXTLENGTH: return d->text.GetLength();
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // A window without paint code still goes through the pair, since it is BeginPaint that, as
        // in Win32, validates the invalid area. Without it the area would stay invalid and the
        // window would go on being asked to paint.
        BeginPaint(hWnd, &ps);
        EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return EraseBackground(d) ? 1 : 0;
    case WM_WINDOWPOSCHANGED: ReportGeometry(hWnd); return 0;
    case WM_SETCURSOR:
        // The parent may set the cursor for its children; else the class's cursor.
        if (d->parent && SendMessage(d->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
        // The parent's handler can run any code, including the destruction of this window, so the
        // record is fetched again.
        if (!(d = Data(hWnd))) return FALSE;
        // The hit code is sign-extended from 16 bits because some codes are negative: HTERROR is
        // -2 and arrives as 0xFFFE.
        DefaultCursor(d, (int)(short)LOWORD(lParam), HIWORD(lParam));
        return FALSE;
    case WM_MOUSEACTIVATE:
        if (d->parent) {
            // The parent decides first. Only an answer of 0 leaves the choice to the default,
            // which activates the window.
            LRESULT r = SendMessage(d->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r) return r;
        }
        return MA_ACTIVATE;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
        // These messages climb from child to parent until a window handles them, and end with 0 at
        // a window that has no parent.
        if (d->parent) return SendMessage(d->parent, message, wParam, lParam);
        return 0;
    case WM_RBUTTONUP: {
        // The button message carries client coordinates, while WM_CONTEXTMENU carries screen
        // coordinates, hence the conversion before the message is sent on.
        POINT p {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hWnd, &p);
        SendMessage(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(p.x, p.y));
        return 0;
    }
    case WM_NCHITTEST: return HitTest(d, QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    case WM_ACTIVATE:
        // The high word tells that the window is minimized, in which case it gets no focus.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
            HWND f = GetFocus();
            // Focus that is already on this window or on a child of it stays where it is.
            // Otherwise activating a window would take the caret out of the field the user was in.
            if (!f || (f != hWnd && !IsChild(hWnd, f))) SetFocus(hWnd);
        }
        return 0;
    case WM_SYSCOMMAND:
        // As in Win32, the low four bits of the command are not part of it: 0xF063 & 0xFFF0 gives
        // 0xF060, which is SC_CLOSE.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(hWnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hWnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hWnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hWnd, SW_RESTORE); break;
        default: break;
        }
        return 0;
    case WM_SETREDRAW:
        d->redraw = wParam != 0;
        // What became invalid while drawing was off is requested now. The region is in client
        // coordinates and the widget wants its own, so it is moved by the client origin.
        if (d->redraw && d->widget && !d->invalid.isEmpty()) d->widget->update(d->invalid.translated(ClientOrigin(d)));
        return 0;
    case WM_SETFONT:
        // Only the handle is stored here, so the font must outlive its use by the window.
        d->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(hWnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(d->font);
    case WM_SETICON:
    case WM_GETICON: return IconMessage(d, message, wParam, lParam);
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return reinterpret_cast<LRESULT>(DefaultCtlColor(reinterpret_cast<HDC>(wParam), message));
    default: return 0;
    }
}

// ---- Window rectangles for client rectangles ------------------------------------------------

BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
    if (!lpRect) return FALSE;
    // Grows a client rectangle to the window rectangle around it. With a border of 2, a caption of
    // 20 and no menu, (0, 0, 100, 50) becomes (-2, -22, 102, 52).
    int border = BorderWidth(dwStyle, dwExStyle, true);
    int top = border;
    // WS_CAPTION consists of two bits, one of them WS_BORDER. The comparison with the full value
    // keeps a window that has only a border from being given room for a caption.
    if ((dwStyle & WS_CAPTION) == WS_CAPTION) top += GetSystemMetrics(SM_CYCAPTION);
    if (bMenu) top += GetSystemMetrics(SM_CYMENU);
    lpRect->left -= border;
    lpRect->top -= top;
    lpRect->right += border;
    lpRect->bottom += border;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu) { return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0); }

// ---- Deferred positions ---------------------------------------------------------------------

namespace {

// The arguments of one SetWindowPos call, kept until EndDeferWindowPos.
struct DeferredPos {
    HWND hwnd;
    HWND after;
    int x, y, cx, cy;
    UINT flags;
};
struct DeferredList {
    std::vector<DeferredPos> items;
};

}  // namespace

// The handle is a heap object in disguise. It belongs to the caller until EndDeferWindowPos
// deletes it, so each list begun must also be ended, even an empty one.
HDWP BeginDeferWindowPos(int nNumWindows) {
    auto* list = new DeferredList;
    // The count is only a hint for the reservation. Zero and negative counts become 1, and the
    // list grows past the hint when more windows are added.
    list->items.reserve((size_t)std::max(nNumWindows, 1));
    return reinterpret_cast<HDWP>(list);
}

HDWP DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags) {
    // A null list stays null through a chain of calls, and EndDeferWindowPos then answers FALSE.
    if (!hWinPosInfo) return nullptr;
    auto* list = reinterpret_cast<DeferredList*>(hWinPosInfo);
    // Applied in the order given (a bar shown, then placed).
    list->items.push_back(DeferredPos {hWnd, hWndInsertAfter, x, y, cx, cy, uFlags});
    return hWinPosInfo;
}

BOOL EndDeferWindowPos(HDWP hWinPosInfo) {
    if (!hWinPosInfo) return FALSE;
    // Takes the list over, so it is freed when the function returns and the handle must not be
    // used again.
    std::unique_ptr<DeferredList> list(reinterpret_cast<DeferredList*>(hWinPosInfo));
    for (const DeferredPos& p : list->items) {
        // Each window is checked just before its turn, because placing an earlier one can run
        // handlers that destroy a later one.
        if (IsWindow(p.hwnd)) ::SetWindowPos(p.hwnd, p.after, p.x, p.y, p.cx, p.cy, p.flags);
    }
    return TRUE;
}

// ---- CWnd: life ----------------------------------------------------------------------------

CWnd::CWnd() = default;

// Wraps a special handle value that stands for a place in the window order and not for a window.
CWnd::CWnd(HWND special) : m_hWnd(special) {}

// These four are passed to SetWindowPos as pWndInsertAfter, where HwndOf takes their handle values
// out again.
const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::~CWnd() {
    HWND h = m_hWnd;
    // The desktop and the special order values are not windows of this object, so there is nothing
    // to destroy. HWND_TOP is the null handle and is covered by the first test.
    if (!h || h == ::GetDesktopWindow() || h == HWND_BOTTOM || h == HWND_TOPMOST || h == HWND_NOTOPMOST) return;
    WndData* d = Data(h);
    // Only the object the window is linked to may end it.
    if (d && d->wnd == this) {
        // The window goes with its object; the derived handlers are gone by now.
        if (!d->destroying && platform::IsGuiThread()) ::DestroyWindow(h);
        // The record is looked up again, since DestroyWindow may have removed it. If the window
        // still exists, because it is already being destroyed or this is not the GUI thread, the
        // link is cut so that no later message reaches a dead object.
        if ((d = Data(h)) && d->wnd == this) d->wnd = nullptr;
    }
    m_hWnd = nullptr;
}

// A compiler may assume that this is not null and drop the test. The empty asm statement counts as
// changing self, so the compiler can no longer draw that conclusion.
HWND CWnd::GetSafeHwnd() const {
    const CWnd* self = this;
    asm("" : "+r"(self));  // keeps the null test: MFC code calls this on null pointers
    return self ? self->m_hWnd : nullptr;
}

// Returns the object linked to a window, or null when it has none. Unlike MFC, no temporary object
// is made for a foreign handle, so callers must expect null even for a live window.
CWnd* CWnd::FromHandle(HWND hWnd) {
    if (hWnd && hWnd == ::GetDesktopWindow()) return DesktopObject();
    WndData* d = Data(hWnd);
    return d ? d->wnd : nullptr;
}

// The same as FromHandle, because there are no temporary objects to tell apart here.
CWnd* CWnd::FromHandlePermanent(HWND hWnd) { return FromHandle(hWnd); }

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
    // WS_CHILD is added whatever the caller passes; a top-level window has to be made with
    // CreateEx.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

// Takes edges and hands on position and extent. The control id travels in the menu argument, as
// Win32 does for child windows.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    WrappedExtent(rect.left, rect.right), WrappedExtent(rect.top, rect.bottom), HwndOf(pParentWnd),
                    reinterpret_cast<HMENU>(uintptr_t(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
    // An object holds one window at a time. The existing one must be destroyed or detached first.
    if (m_hWnd) return FALSE;
    CREATESTRUCT cs {};
    cs.lpCreateParams = lpParam;
    cs.hInstance = AfxGetInstanceHandle();
    cs.hMenu = nIDorHMenu;
    cs.hwndParent = hWndParent;
    cs.cy = nHeight;
    cs.cx = nWidth;
    cs.y = y;
    cs.x = x;
    cs.style = (LONG)dwStyle;
    cs.lpszName = lpszWindowName;
    cs.lpszClass = lpszClassName;
    cs.dwExStyle = dwExStyle;
    // PreCreateWindow gets the structure by reference, so an override can change the class, style
    // or size before the window is made.
    if (!PreCreateWindow(cs)) {
        // An object that deletes itself in PostNcDestroy is freed on this path too. It may be gone
        // after the call, so no member is touched from here on.
        PostNcDestroy();
        return FALSE;
    }
    return CreateWindowFor(this, cs) ? TRUE : FALSE;
}

// The hook for changing creation parameters; an override that returns FALSE stops the creation.
BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

BOOL CWnd::DestroyWindow() {
    HWND h = m_hWnd;
    if (!h) return FALSE;
    return ::DestroyWindow(h);  // `this` may be deleted by now (PostNcDestroy)
}

// The last call an object gets for its window, and the place where an override may delete the
// object.
void CWnd::PostNcDestroy() {}
void CWnd::PreSubclassWindow() {}

BOOL CWnd::Attach(HWND hWndNew) {
    if (m_hWnd) return FALSE;
    WndData* d = Data(hWndNew);
    // A window that already has an object cannot be taken over, unless that object was made by the
    // platform and only stands in.
    if (!d || (d->wnd && !d->platformOwned)) return FALSE;
    AttachObject(hWndNew, this);
    return TRUE;
}

// Cuts the link and returns the handle. The window lives on, and ending it is then up to the
// caller.
HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (h) DetachObject(h, this, true);
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!Attach(hWnd)) return FALSE;
    // The hook runs after the attachment, so an override can already use the window.
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    HWND h = ::GetDlgItem(HwndOf(pParent), (int)nID);
    // A missing control gives FALSE and leaves this object without a window.
    return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow() { return Detach(); }

// ---- CWnd: messages ------------------------------------------------------------------------

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL) {
    for (HWND c : Children(m_hWnd)) {
        // A message sent to an earlier child may have destroyed this one.
        if (!IsWindow(c)) continue;
        ::SendMessage(c, message, wParam, lParam);
        if (bDeep) {
            // The object is looked up after the message, which may have ended it. A child without
            // an object still gets the message, but its own children are not visited.
            if (CWnd* w = FromHandle(c)) w->SendMessageToDescendants(message, wParam, lParam, bDeep, FALSE);
        }
    }
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT lResult = 0;
    // Messages that no handler took go to the default with their original parameters.
    if (!OnWndMsg(message, wParam, lParam, &lResult)) lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT r = 0;
    // Custom messages of the message map (ON_MESSAGE, ON_REGISTERED_MESSAGE) come first.
    if (message != WM_COMMAND && message != WM_NOTIFY) {
        // Searches from the derived class to its bases, and the first match ends the search. A
        // matching entry replaces the virtual handler below, so that handler is not called.
        for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
            for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nMessage; ++e) {
                // A registered entry holds a pointer, because the number is known only at run
                // time; 0 there means not registered yet. Other entries must have id and code 0,
                // which keeps command entries out of this search.
                bool match = e->pnRegisteredMessage ? *e->pnRegisteredMessage == message && message != 0
                                                    : e->nMessage == message && e->nID == 0 && e->nCode == 0;
                if (!match) continue;
                // The result slot starts at 0, so a handler that sets nothing answers 0.
                AFX_MSGCALL call {message, 0, 0, wParam, lParam, nullptr, &r};
                e->pfn(this, call);
                *pResult = r;
                return TRUE;
            }
        }
    }
    // Taken from lParam for each message, though it means a point only for some. The halves are
    // sign-extended, so 0xFFFB becomes -5, as can happen with captured mouse moves or a screen to
    // the left of the main one.
    CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (message) {
    case WM_CREATE: r = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)); break;
    case WM_DESTROY: OnDestroy(); break;
    case WM_NCDESTROY: OnNcDestroy(); break;
    case WM_CLOSE: OnClose(); break;
    case WM_SIZE: OnSize((UINT)wParam, LOWORD(lParam), HIWORD(lParam)); break;
    case WM_MOVE: OnMove(pt.x, pt.y); break;
    case WM_WINDOWPOSCHANGING: OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam)); break;
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam)); break;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); break;
    case WM_PAINT: OnPaint(); break;
    case WM_ERASEBKGND: r = OnEraseBkgnd(DCFromHandle(reinterpret_cast<HDC>(wParam))); break;
    case WM_TIMER: OnTimer(wParam); break;
    case WM_KEYDOWN: OnKeyDown((UINT)wParam, LOWORD(lParam), HIWORD(lParam)); break;
    case WM_KEYUP: OnKeyUp((UINT)wParam, LOWORD(lParam), HIWORD(lParam)); break;
    case WM_CHAR: OnChar((UINT)wParam, LOWORD(lParam), HIWORD(lParam)); break;
    case WM_SYSKEYDOWN: OnSysKeyDown((UINT)wParam, LOWORD(lParam), HIWORD(lParam)); break;
    case WM_SYSKEYUP: OnSysKeyUp((UINT)wParam, LOWORD(lParam), HIWORD(lParam)); break;
    case WM_SYSCHAR: OnSysChar((UINT)wParam, LOWORD(lParam), HIWORD(lParam)); break;
    case WM_LBUTTONDOWN: OnLButtonDown((UINT)wParam, pt); break;
    case WM_LBUTTONUP: OnLButtonUp((UINT)wParam, pt); break;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk((UINT)wParam, pt); break;
    case WM_RBUTTONDOWN: OnRButtonDown((UINT)wParam, pt); break;
    case WM_RBUTTONUP: OnRButtonUp((UINT)wParam, pt); break;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk((UINT)wParam, pt); break;
    case WM_MBUTTONDOWN: OnMButtonDown((UINT)wParam, pt); break;
    case WM_MBUTTONUP: OnMButtonUp((UINT)wParam, pt); break;
    case WM_MBUTTONDBLCLK: OnMButtonDblClk((UINT)wParam, pt); break;
    case WM_MOUSEMOVE: OnMouseMove((UINT)wParam, pt); break;
    // The wheel delta is signed: a notch towards the user arrives as 0xFF88, which the cast turns
    // into -120.
    case WM_MOUSEWHEEL: r = OnMouseWheel(LOWORD(wParam), (short)HIWORD(wParam), pt); break;
    case WM_SETFOCUS: OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam))); break;
    case WM_KILLFOCUS: OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam))); break;
    case WM_CAPTURECHANGED: OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam))); break;
    case WM_CONTEXTMENU: OnContextMenu(FromHandle(reinterpret_cast<HWND>(wParam)), pt); break;
    case WM_SETCURSOR:
        r = OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_NCHITTEST: r = OnNcHitTest(pt); break;
    case WM_HSCROLL:
        // The sender is null for the window's own bar. OnHScroll uses that to tell a scroll bar
        // control from a built-in bar.
        OnHScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam))));
        break;
    case WM_VSCROLL:
        OnVScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam))));
        break;
    case WM_SHOWWINDOW: OnShowWindow((BOOL)wParam, (UINT)lParam); break;
    case WM_ACTIVATE: OnActivate(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam)); break;
    case WM_ENABLE: OnEnable((BOOL)wParam); break;
    case WM_GETDLGCODE: r = OnGetDlgCode(); break;
    case WM_SYSCOMMAND: OnSysCommand((UINT)wParam, lParam); break;
    case WM_NCPAINT: OnNcPaint(); break;
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        OnDrawItem((int)wParam, dis);
        r = TRUE;
        break;
    }
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
        OnMeasureItem((int)wParam, mis);
        r = TRUE;
        break;
    }
    case WM_INITMENU: OnInitMenu(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam))); break;
    case WM_INITMENUPOPUP:
        OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_MENUSELECT: OnMenuSelect(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam)); break;
    case WM_MOUSEACTIVATE:
        r = OnMouseActivate(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_CANCELMODE: OnCancelMode(); break;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        // The CTLCOLOR messages are numbered in a row, so the difference is the control type that
        // OnCtlColor expects: WM_CTLCOLOREDIT, one after WM_CTLCOLORMSGBOX, gives 1.
        r = reinterpret_cast<LRESULT>(OnCtlColor(DCFromHandle(reinterpret_cast<HDC>(wParam)),
                                                 FromHandle(reinterpret_cast<HWND>(lParam)), message - WM_CTLCOLORMSGBOX));
        break;
    case WM_COMMAND:
        // FALSE means nobody handled the command, and WindowProc then gives it to the default
        // procedure.
        if (!OnCommand(wParam, lParam)) return FALSE;
        break;
    case WM_NOTIFY: {
        // A local result, so that a value written by a handler that then answers FALSE does not
        // reach the caller.
        LRESULT result = 0;
        if (!OnNotify(wParam, lParam, &result)) return FALSE;
        r = result;
        break;
    }
    default: return FALSE;
    }
    *pResult = r;
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// Sends on the message as it arrived, read from CurrentMessage. Changed arguments that a derived
// handler passes to its base handler therefore have no effect. With no current message the answer
// is 0.
LRESULT CWnd::Default() {
    const MSG* m = CurrentMessage();
    return m ? DefWindowProc(m->message, m->wParam, m->lParam) : 0;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

const MSG* CWnd::GetCurrentMessage() { return CurrentMessage(); }

// Offers a message to its target window and then to each parent, until one takes it. hWndStop
// itself is still asked; if it is not in the chain, the walk goes on to the top.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
        if (CWnd* w = FromHandlePermanent(h); w && w->PreTranslateMessage(pMsg)) return TRUE;
        if (h == hWndStop) break;
    }
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT nID = LOWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    // lParam is null for a menu item or an accelerator and holds the control's handle otherwise.
    if (!hWndCtrl) {
        if (nID == 0) return FALSE;
        // A menu item or an accelerator whose command has become disabled does nothing.
        CTestCmdUI state;
        state.m_nID = nID;
        // Runs the update handler, if any, on the test object. Without a handler that calls
        // Enable, the state keeps its initial value.
        OnCmdMsg(nID, (int)CN_UPDATE_COMMAND_UI, &state, nullptr);
        // TRUE counts as handled, so the disabled command does not go on to the default procedure
        // either.
        if (!state.m_bEnabled) return TRUE;
        nCode = CN_COMMAND;
    } else {
        // The control may handle its own notification (ON_CONTROL_REFLECT).
        if (CWnd* ctl = FromHandlePermanent(hWndCtrl); ctl && ctl->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
            return TRUE;
        // Tested only after the reflection, so a control with id 0 can still handle its own
        // notifications.
        if (nID == 0) return FALSE;
    }
    // The control's code fits in 16 bits, so OnCmdMsg finds a zero high word and searches for
    // WM_COMMAND. A button click has code 0, the same as CN_COMMAND, and so reaches the ordinary
    // command handlers.
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr) return FALSE;
    HWND hWndCtrl = hdr->hwndFrom;
    // The sending control may handle its own notification, and then this window's map is not
    // searched.
    if (CWnd* ctl = FromHandlePermanent(hWndCtrl); ctl && ctl->OnChildNotify(WM_NOTIFY, wParam, lParam, pResult))
        return TRUE;
    // The id of a live sender counts more than wParam, which serves only when hwndFrom is no
    // window.
    UINT nID = IsWindow(hWndCtrl) ? (UINT)::GetDlgCtrlID(hWndCtrl) : (UINT)wParam;
    AFX_NOTIFY notify {pResult, hdr};
    // Only the low 16 bits of the code travel: NM_CLICK, which is -2, arrives in OnCmdMsg as
    // 0xFFFE. The handler answers through pResult inside notify.
    return OnCmdMsg(nID, MAKELONG(hdr->code, WM_NOTIFY), &notify, nullptr);
}

// The place for a control class to catch what its parent sends back to it. The base version only
// looks for reflected entries in the map.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Looks up a notification in the control's own map, under id 0 and a message number raised by
// WM_REFLECT_BASE so that it cannot be mistaken for one from a child. The explicit CWnd:: avoids
// an override that routes commands elsewhere; the map is still that of the derived class.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    switch (message) {
    case WM_COMMAND: {
        int nCode = HIWORD(wParam);
        return CWnd::OnCmdMsg(0, MAKELONG(nCode, WM_REFLECT_BASE + WM_COMMAND), nullptr, nullptr);
    }
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (!hdr) return FALSE;
        // Gives the handler a place to write its result when the caller wants none.
        LRESULT dummy = 0;
        AFX_NOTIFY notify {pResult ? pResult : &dummy, hdr};
        return CWnd::OnCmdMsg(0, MAKELONG(hdr->code, WM_REFLECT_BASE + WM_NOTIFY), &notify, nullptr);
    }
    // Messages such as WM_DRAWITEM or WM_HSCROLL reach a control only if its class overrides
    // OnChildNotify.
    default: return FALSE;
    }
}

// Called on a control while its parent handles a message: the parent's current message is offered
// to the control. Outside message handling it answers FALSE.
BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult) {
    const MSG* m = CurrentMessage();
    if (!m) return FALSE;
    return OnChildNotify(m->message, m->wParam, m->lParam, pResult);
}

BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
    CWnd* child = FromHandlePermanent(hWndChild);
    return child ? child->SendChildNotifyLastMsg(pResult) : FALSE;
}

void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlags, LPRECT lpRectParam,
                          LPCRECT lpRectClient, BOOL bStretch) {
    // One structure is passed from bar to bar: following MFC's protocol, each takes its strip out
    // of rect and adds its move to hDWP. The window named by nIDLeftOver gets what remains.
    AFX_SIZEPARENTPARAMS layout {};
    layout.bStretch = bStretch;
    if (lpRectClient) layout.rect = *lpRectClient;
    else GetClientRect(&layout.rect);
    // reposNoPosLeftOver can be combined with the mode, so it is masked out before the comparison.
    bool query = (nFlags & ~(UINT)reposNoPosLeftOver) == (UINT)reposQuery;
    // The null list tells the bars to measure only, and then nothing is moved.
    layout.hDWP = query ? nullptr : ::BeginDeferWindowPos(8);
    HWND hWndLeftOver = nullptr;
    // The order of the children decides the layout: an earlier bar takes its strip from the full
    // rectangle, a later one from what is left.
    for (HWND c = ::GetTopWindow(m_hWnd); c; c = ::GetNextWindow(c, GW_HWNDNEXT)) {
        UINT id = (UINT)::GetDlgCtrlID(c);
        if (id == nIDLeftOver) hWndLeftOver = c;
        else if (id >= nIDFirst && id <= nIDLast && FromHandlePermanent(c))
            ::SendMessage(c, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }
    if (query) {
        if (lpRectParam) {
            // When stretching, the answer is the rectangle left over. Otherwise it is the total
            // size the bars asked for, placed at the origin.
            if (bStretch) *lpRectParam = layout.rect;
            else *lpRectParam = RECT {0, 0, layout.sizeTotal.cx, layout.sizeTotal.cy};
        }
        return;
    }
    // Id 0 means that there is no leftover window, even though a child with id 0 was matched in
    // the loop.
    if (nIDLeftOver != 0 && hWndLeftOver) {
        // Here lpRectParam holds margins and not a rectangle: (2, 2, 2, 2) shrinks (0, 30, 400,
        // 300) to (2, 32, 398, 298).
        if ((nFlags & ~(UINT)reposNoPosLeftOver) == (UINT)reposExtra && lpRectParam) {
            layout.rect.left += lpRectParam->left;
            layout.rect.top += lpRectParam->top;
            layout.rect.right -= lpRectParam->right;
            layout.rect.bottom -= lpRectParam->bottom;
        }
        if (!(nFlags & reposNoPosLeftOver)) {
            // The leftover window may adjust the space according to its own borders before it is
            // placed.
            if (CWnd* left = FromHandle(hWndLeftOver)) left->CalcWindowRect(&layout.rect);
            CRect r(layout.rect);
            // Bars that need more room than there is can leave a negative size, which is cut to 0.
            layout.hDWP = ::DeferWindowPos(layout.hDWP, hWndLeftOver, nullptr, r.left, r.top, std::max(0, r.Width()),
                                           std::max(0, r.Height()), SWP_NOACTIVATE | SWP_NOZORDER);
        }
    }
    ::EndDeferWindowPos(layout.hDWP);
}

void CWnd::CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType) {
    // Works from the window's current styles, so a style change must come before the calculation.
    // The menu is not counted.
    DWORD exStyle = GetExStyle();
    if (nAdjustType == adjustBorder) exStyle &= ~WS_EX_CLIENTEDGE;  // the window's own edge is inside
    ::AdjustWindowRectEx(lpClientRect, GetStyle(), FALSE, exStyle);
}

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    CCmdUI state;
    for (HWND c = ::GetTopWindow(m_hWnd); c; c = ::GetNextWindow(c, GW_HWNDNEXT)) {
        CWnd* pChild = FromHandle(c);
        // A child without an object is skipped and keeps its state.
        if (!pChild) continue;
        state.m_nID = (UINT)::GetDlgCtrlID(c);
        state.m_pOther = pChild;
        // The control's own update handler (reflected) goes first, then this window's.
        if (pChild->CWnd::OnCmdMsg(0, MAKELONG(0xFFFF, WM_REFLECT_BASE + WM_COMMAND), &state, nullptr)) continue;
        if (CWnd::OnCmdMsg(state.m_nID, (int)CN_UPDATE_COMMAND_UI, &state, nullptr)) continue;
        // A copy for each control, so that an exception made for one does not carry over to the
        // next.
        BOOL bDisable = bDisableIfNoHndler;
        if (bDisable) {
            // Only push buttons are disabled for want of a handler.
            if (!(pChild->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON)) {
                bDisable = FALSE;
            } else {
                UINT style = pChild->GetStyle() & 0x0F;
                if (style == 3 /*BS_AUTOCHECKBOX*/ || style == 6 /*BS_AUTO3STATE*/ || style == 7 /*BS_GROUPBOX*/ ||
                    style == 9 /*BS_AUTORADIOBUTTON*/)
                    bDisable = FALSE;
            }
        }
        // Last in the order comes the target, asked with this control's id. DoUpdate also disables
        // the control if that is allowed and no handler is found.
        state.DoUpdate(pTarget, bDisable);
    }
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

// ---- CWnd: hierarchy -----------------------------------------------------------------------

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

CWnd* CWnd::SetParent(CWnd* pWndNewParent) {
    return FromHandle(::SetParent(m_hWnd, HwndOf(pWndNewParent)));
}

// The owner is kept as a handle and looked up at each call. Without an owner of its own, a window
// answers with its parent.
CWnd* CWnd::GetOwner() const { return m_hWndOwner ? FromHandle(m_hWndOwner) : GetParent(); }
void CWnd::SetOwner(CWnd* pOwnerWnd) { m_hWndOwner = HwndOf(pOwnerWnd); }

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
int CWnd::SetDlgCtrlID(int nID) { return (int)::SetWindowLong(m_hWnd, GWL_ID, nID); }
CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
CWnd* CWnd::GetNextWindow(UINT nFlag) const { return FromHandle(::GetNextWindow(m_hWnd, nFlag)); }
CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }

CWnd* CWnd::GetTopLevelParent() const {
    HWND h = m_hWnd;
    for (;;) {
        WndData* d = Data(h);
        // Climbs through parents and, from a window that has none, through its owner. A button in
        // a dialog owned by the main frame therefore gives the frame, not the dialog.
        HWND up = d ? (d->parent ? d->parent : d->owner) : nullptr;
        if (!up) break;
        h = up;
    }
    // Null when the outermost window has no object.
    return FromHandle(h);
}

static CWnd* FindDescendant(HWND hWnd, int nID) {
    // Direct children first; a child with the same id as its parent yields to its own match.
    if (HWND c = ::GetDlgItem(hWnd, nID)) {
        // Only a match that has children of its own is searched further.
        if (::GetTopWindow(c)) {
            if (CWnd* deeper = FindDescendant(c, nID)) return deeper;
        }
        return CWnd::FromHandle(c);
    }
    // Reached only when no direct child has the id; each subtree is then searched in window order,
    // and the first match wins.
    for (HWND c = ::GetTopWindow(hWnd); c; c = ::GetNextWindow(c, GW_HWNDNEXT)) {
        if (CWnd* found = FindDescendant(c, nID)) return found;
    }
    return nullptr;
}

// The second parameter has no effect, since FromHandle returns only objects that exist. The null
// test matters because a null handle would, as in Win32, mean the desktop's windows.
CWnd* CWnd::GetDescendantWindow(int nID, BOOL) const { return m_hWnd ? FindDescendant(m_hWnd, nID) : nullptr; }
BOOL CWnd::IsChild(const CWnd* pWnd) const { return ::IsChild(m_hWnd, HwndOf(pWnd)); }
CWnd* CWnd::FindWindow(LPCTSTR lpszClassName, LPCTSTR lpszWindowName) {
    return FromHandle(::FindWindow(lpszClassName, lpszWindowName));
}
CWnd* CWnd::WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }
CWnd* CWnd::GetDesktopWindow() { return DesktopObject(); }

// ---- CWnd: geometry ------------------------------------------------------------------------

void CWnd::GetClientRect(LPRECT lpRect) const {
    // When the call fails the rectangle is emptied, so the caller does not go on with
    // uninitialized values.
    if (!::GetClientRect(m_hWnd, lpRect) && lpRect) *lpRect = RECT {};
}
void CWnd::GetWindowRect(LPRECT lpRect) const {
    if (!::GetWindowRect(m_hWnd, lpRect) && lpRect) *lpRect = RECT {};
}
void CWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
// Treats the rectangle as two points and converts its corners one after the other.
void CWnd::ClientToScreen(LPRECT lpRect) const {
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}
void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
void CWnd::ScreenToClient(LPRECT lpRect) const {
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}
void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const {
    ::MapWindowPoints(m_hWnd, HwndOf(pwndTo), lpPoint, nCount);
}
// RECT is laid out like two POINT values, left and top followed by right and bottom, hence the
// count of 2.
void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const {
    ::MapWindowPoints(m_hWnd, HwndOf(pwndTo), reinterpret_cast<LPPOINT>(lpRect), 2);
}
void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}
void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
    // Edges become extents: (10, 20, 110, 70) is placed at 10, 20 with the size 100 by 50.
    MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}
// A null pWndInsertAfter gives the null handle, which is HWND_TOP. Unless SWP_NOZORDER is set, the
// window then moves to the top of the order.
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    return ::SetWindowPos(m_hWnd, HwndOf(pWndInsertAfter), x, y, cx, cy, nFlags);
}

// Centres a child in its parent's client area, and a top-level window over its alternate owner or
// owner, or in the work area if that window is hidden or minimized. The child case works in the
// parent's client coordinates, the others in screen coordinates.
void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    WndData* d = Data(m_hWnd);
    if (!d) return;
    CRect area;
    HWND center = pAlternateOwner ? pAlternateOwner->m_hWnd : (d->parent ? d->parent : d->owner);
    // A child is centred in its parent even when an alternate owner is given.
    if (d->parent) {
        ::GetClientRect(d->parent, &area);
    } else if (center && ::IsWindowVisible(center) && !::IsIconic(center)) {
        ::GetWindowRect(center, &area);
    } else {
        SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    }
    CRect me;
    GetWindowRect(&me);
    // In an area from 0 to 1000, a window 400 wide gets x = (1000 - 400) / 2 = 300.
    int x = area.left + (area.Width() - me.Width()) / 2;
    int y = area.top + (area.Height() - me.Height()) / 2;
    if (!d->parent) {
        CRect work;
        SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
        // The upper limit is applied before the lower one, so a window larger than the work area
        // keeps its left and top edges visible. With a width of 1200 in a work area from 0 to
        // 1000, x is -100, then -200, and finally 0.
        x = std::max<int>(work.left, std::min<int>(x, work.right - me.Width()));
        y = std::max<int>(work.top, std::min<int>(y, work.bottom - me.Height()));
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }

// ---- CWnd: text, state, styles -------------------------------------------------------------

void CWnd::SetWindowText(LPCTSTR lpszString) { ::SetWindowText(m_hWnd, lpszString); }
int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const {
    return ::GetWindowText(m_hWnd, lpszStringBuf, nMaxCount);
}
namespace platform::detail {

CString WindowTextOf(HWND h) {
    CString text;
    // One more than the length is reserved for the terminating zero. ReleaseBuffer then sets the
    // string's length from the text it finds.
    int n = ::GetWindowTextLength(h);
    ::GetWindowText(h, text.GetBuffer(n + 1), n + 1);
    text.ReleaseBuffer();
    return text;
}

}  // namespace platform::detail

void CWnd::GetWindowText(CString& rString) const { rString = platform::detail::WindowTextOf(m_hWnd); }
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
DWORD CWnd::GetStyle() const { return (DWORD)::GetWindowLong(m_hWnd, GWL_STYLE); }
DWORD CWnd::GetExStyle() const { return (DWORD)::GetWindowLong(m_hWnd, GWL_EXSTYLE); }

static BOOL ModifyLong(HWND h, int index, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    DWORD style = (DWORD)::GetWindowLong(h, index);
    // Bits are removed before others are added, so a bit in both masks ends up set. With style 6,
    // removing 2 and adding 8 gives 12.
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    // FALSE means that nothing changed, not that the call failed.
    if (style == newStyle) return FALSE;
    ::SetWindowLong(h, index, (LONG)newStyle);
    // The call neither moves nor resizes. It is there for flags such as SWP_FRAMECHANGED, and
    // without flags it is left out.
    if (nFlags) ::SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyLong(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyLong(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}
void CWnd::SetRedraw(BOOL bRedraw) { SendMessage(WM_SETREDRAW, bRedraw, 0); }

// ---- CWnd: focus, capture, activation ------------------------------------------------------

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
// Null has two meanings here: no window has the focus, or the one that has it has no object.
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
BOOL CWnd::FlashWindow(BOOL bInvert) { return ::FlashWindow(m_hWnd, bInvert); }

// ---- CWnd: scroll bars ---------------------------------------------------------------------

BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw) {
    HWND h = BarTarget(this, &nBar);
    // The size is filled in here, so callers may leave it unset.
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(h, nBar, lpScrollInfo, bRedraw);
    return TRUE;
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) {
    HWND h = BarTarget(this, &nBar);
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    // nMask replaces the caller's mask, so fields outside it must not be expected to hold an
    // answer.
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(h, nBar, lpScrollInfo);
}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) {
    HWND h = BarTarget(this, &nBar);
    return ::SetScrollPos(h, nBar, nPos, bRedraw);
}

int CWnd::GetScrollPos(int nBar) const {
    HWND h = BarTarget(this, &nBar);
    return ::GetScrollPos(h, nBar);
}

void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
    HWND h = BarTarget(this, &nBar);
    ::SetScrollRange(h, nBar, nMinPos, nMaxPos, bRedraw);
}

void CWnd::GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const {
    HWND h = BarTarget(this, &nBar);
    ::GetScrollRange(h, nBar, lpMinPos, lpMaxPos);
}

// The highest position the thumb can reach, which is less than the maximum when a page size is
// set. A range of 0 to 99 with a page of 10 gives 99 - 9 = 90. A page of 0 takes nothing off.
int CWnd::GetScrollLimit(int nBar) {
    int nMin = 0, nMax = 0;
    GetScrollRange(nBar, &nMin, &nMax);
    SCROLLINFO info {};
    if (GetScrollInfo(nBar, &info, SIF_PAGE)) nMax -= std::max<int>((int)info.nPage - 1, 0);
    return nMax;
}

void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) { ::ShowScrollBar(m_hWnd, (int)nBar, bShow); }

void CWnd::EnableScrollBarCtrl(int nBar, BOOL bEnable) {
    // The two bars are handled one by one, as one may have a control of its own and the other not.
    if (nBar == SB_BOTH) {
        EnableScrollBarCtrl(SB_HORZ, bEnable);
        EnableScrollBarCtrl(SB_VERT, bEnable);
    } else if (CScrollBar* sb = GetScrollBarCtrl(nBar)) {
        ::EnableWindow(reinterpret_cast<CWnd*>(sb)->m_hWnd, bEnable);
    } else {
        // A built-in bar is shown or hidden here and not greyed.
        ShowScrollBar((UINT)nBar, bEnable);
    }
}

BOOL CWnd::EnableScrollBar(int nSBFlags, UINT nArrowFlags) { return ::EnableScrollBar(m_hWnd, (UINT)nSBFlags, nArrowFlags); }

// The base window has no scroll bar controls. An override that returns one redirects the scroll
// functions above to that control through BarTarget.
CScrollBar* CWnd::GetScrollBarCtrl(int) const { return nullptr; }

// ---- CWnd: painting ------------------------------------------------------------------------

CDC* CWnd::BeginPaint(PAINTSTRUCT* lpPaint) { return DCFromHandle(::BeginPaint(m_hWnd, lpPaint)); }
void CWnd::EndPaint(const PAINTSTRUCT* lpPaint) { ::EndPaint(m_hWnd, lpPaint); }

CDC* CWnd::GetDC() {
    HDC h = ::GetDC(m_hWnd);
    if (!h) return nullptr;
    CDC* dc = DCFromHandle(h);
    // Without an object the caller could not give the handle back, so it is released here.
    if (!dc) {
        ::ReleaseDC(m_hWnd, h);
        return nullptr;
    }
    // Remembered so that ReleaseDC can find the handle; each GetDC needs its ReleaseDC.
    ClientDCs()[dc] = h;
    return dc;
}

int CWnd::ReleaseDC(CDC* pDC) {
    auto it = ClientDCs().find(pDC);
    // A pointer that did not come from GetDC, or was released already, is not in the map and gives
    // 0. It is only compared, not dereferenced.
    if (it == ClientDCs().end()) return 0;
    HDC h = it->second;
    ClientDCs().erase(it);
    return ::ReleaseDC(m_hWnd, h);
}

void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
void CWnd::ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags) {
    // Without a region object a null region is passed.
    return ::RedrawWindow(m_hWnd, lpRectUpdate, prgnUpdate ? (HRGN)prgnUpdate->GetSafeHandle() : nullptr, flags);
}
BOOL CWnd::GetUpdateRect(LPRECT lpRect, BOOL bErase) { return ::GetUpdateRect(m_hWnd, lpRect, bErase); }
void CWnd::ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect, LPCRECT lpClipRect) {
    ::ScrollWindow(m_hWnd, xAmount, yAmount, lpRect, lpClipRect);
}

// ---- CWnd: modal loops ---------------------------------------------------------------------

namespace {

// Modal windows whose loop shows them at its first idle moment and has not yet.
std::vector<HWND>& WaitingToShow() {
    static std::vector<HWND> waiting;
    return waiting;
}

void ShowModalNow(HWND h) {
    auto& waiting = WaitingToShow();
    // Taken off the list before it is shown, because showing runs handlers that may come back here
    // for the same window.
    waiting.erase(std::remove(waiting.begin(), waiting.end(), h), waiting.end());
    // The window may have been closed or shown by other means while it waited.
    if (!IsWindow(h) || IsWindowVisible(h)) return;
    ShowWindow(h, SW_SHOWNORMAL);
    UpdateWindow(h);
}

}  // namespace

namespace platform::detail {

void ShowWaitingModals() {
    // A copy, because ShowModalNow removes entries from the list itself and would upset the loop.
    const std::vector<HWND> waiting = WaitingToShow();
    for (HWND h : waiting) ShowModalNow(h);
}

}  // namespace platform::detail

namespace {

// The boxes and modal dialogs open now, innermost last.
std::vector<platform::detail::ModalScope*> g_modals;

// What waits for the boxes to close, in the order asked, each with the window it belongs to.
struct WaitingCall {
    // If this window is gone when its turn comes, the call is dropped.
    HWND hWnd;
    std::function<void()> call;
};
std::deque<WaitingCall> g_waitingCalls;
// Set while RunWaitingCalls is at work, so that a call which ends a box of its own does not start
// a second run inside the first.
bool g_runningWaitingCalls = false;
// The window a call that waited showed the user (a notice): the calls after it wait for it.
HWND g_hWaitedWindow = nullptr;

// Waiting calls are held by an open box, and also by the window an earlier call put up for as long
// as that window is visible.
bool WaitingCallsHeld() { return !g_modals.empty() || (g_hWaitedWindow && ::IsWindowVisible(g_hWaitedWindow)); }

void RunWaitingCalls() {
    if (g_runningWaitingCalls) return;  // the calls run already, further down the stack
    g_runningWaitingCalls = true;
    // One that opens a box holds the rest until the box closes, one that shows a window that
    // takes the keyboard until that window closes; their ends ask again.
    while (!g_waitingCalls.empty() && !WaitingCallsHeld() && !platform::QuitPending()) {
        // Taken out of the queue before it runs, since the call may add others.
        WaitingCall next = std::move(g_waitingCalls.front());
        g_waitingCalls.pop_front();
        if (!::IsWindow(next.hWnd)) continue;
        // There is no direct word on whether a call showed something, so the active window is
        // compared before and after. A different visible one counts as shown by the call and holds
        // the rest until WaitedWindowClosed.
        const HWND hBefore = ::GetActiveWindow();
        next.call();
        const HWND hShown = ::GetActiveWindow();
        if (g_modals.empty() && hShown && hShown != hBefore && ::IsWindowVisible(hShown)) g_hWaitedWindow = hShown;
    }
    g_runningWaitingCalls = false;
}

void RunWaitingCallsLater() {
    // Queued on the event loop, so that the calls run after the code that is closing the box has
    // returned. Without an application object there is no loop to run them.
    if (!g_waitingCalls.empty() && QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &RunWaitingCalls, Qt::QueuedConnection);
}

}  // namespace

namespace platform {

bool ModalOpen() { return !g_modals.empty(); }

void WhenNoBoxOpen(HWND hWnd, std::function<void()> call) {
    // A call whose window no longer exists is refused, and so is one from another thread, as the
    // queue has no lock.
    if (!CheckGuiThread("WhenNoBoxOpen") || !::IsWindow(hWnd)) return;
    // Nothing waits: it runs now, and what it shows holds nothing back.
    if (g_modals.empty() && g_waitingCalls.empty() && !g_runningWaitingCalls) {
        call();
        return;
    }
    g_waitingCalls.push_back(WaitingCall {hWnd, std::move(call)});
    // If calls are running already, this returns at once and the loop further down takes the new
    // one in its turn.
    if (!WaitingCallsHeld()) RunWaitingCalls();
}

HWND ModalWindow() { return InnermostModal(); }

}  // namespace platform

void platform::detail::BringModalForward() {
    if (g_modals.empty()) return;
    // A scope without a window stands for a box that has only a Qt widget, and the other branch
    // brings that one forward.
    if (HWND h = g_modals.back()->Modal()) {
        if (!::IsWindow(h)) return;
        ::SetForegroundWindow(h);
        if (QWidget* w = WidgetFromHandle(h)) GiveKeyboardNow(w);
    } else if (QWidget* box = QApplication::activeModalWidget()) {
        box->raise();
        RequestActivation(box);
        GiveKeyboardNow(box);
    }
}

HWND platform::detail::InnermostModal() {
    // From the innermost outwards, skipping scopes that have no window or whose window is gone.
    for (auto it = g_modals.rbegin(); it != g_modals.rend(); ++it)
        if (HWND h = (*it)->Modal(); h && ::IsWindow(h)) return h;
    return nullptr;
}

// Tells whether a window stays usable in this scope: the modal window itself and what it owns. A
// scope without a window frees nothing.
bool platform::detail::ModalScope::Frees(HWND hWnd) const { return m_hModal && (hWnd == m_hModal || OwnedBy(hWnd, m_hModal)); }

platform::detail::ModalScope::ModalScope(HWND hModal) : m_hModal(hModal), m_hWasActive(::GetActiveWindow()) {
    // A modal window active already gives the activation back to its owner.
    if (hModal && m_hWasActive == hModal) m_hWasActive = ::GetWindow(hModal, GW_OWNER);
    // Windows that an outer scope disabled but that belong to the new modal window are borrowed:
    // they leave the outer list and become usable. Their holder is noted so that the destructor
    // can give them back.
    for (ModalScope* outer : g_modals) {
        std::vector<HWND> kept;
        for (HWND h : outer->m_disabled) {
            if (Frees(h)) m_lent.push_back(Lent {outer, h});
            else kept.push_back(h);
        }
        outer->m_disabled = std::move(kept);
    }
    // Enabling runs window procedures: the lists are settled first.
    for (const Lent& lent : m_lent) {
        // An earlier window's handler may have destroyed this one, so it is checked again.
        if (::IsWindow(lent.hWnd)) ::EnableWindow(lent.hWnd, TRUE);
    }
    // Entered before the other windows are disabled, so a window that their handlers create
    // meanwhile already meets this scope in HoldNewWindow.
    g_modals.push_back(this);
    for (HWND top : TopLevels()) {
        // A window that is disabled already is left out of the list. The destructor then enables
        // only what this scope disabled, and one disabled by the program or an outer scope stays
        // so.
        if (!::IsWindow(top) || !::IsWindowEnabled(top) || Frees(top)) continue;
        ::EnableWindow(top, FALSE);
        m_disabled.push_back(top);
    }
}

platform::detail::ModalScope::~ModalScope() {
    // Out of the list first: a window made while the held ones come back (their procedures run)
    // is held by the boxes still open, if any.
    g_modals.pop_back();
    // Moved to a local list before any procedure runs, then gone through backwards.
    const std::vector<HWND> disabled = std::move(m_disabled);
    for (auto it = disabled.rbegin(); it != disabled.rend(); ++it) {
        if (::IsWindow(*it)) ::EnableWindow(*it, TRUE);
    }
    for (const Lent& lent : m_lent) {
        // A borrowed window that has been closed or disabled in the meantime is not given back.
        if (!::IsWindow(lent.hWnd) || !::IsWindowEnabled(lent.hWnd)) continue;
        // The holder is still alive, because scopes end in the reverse order of their start; the
        // pop_back above depends on that too.
        lent.holder->m_disabled.push_back(lent.hWnd);
        ::EnableWindow(lent.hWnd, FALSE);
    }
    HoldActivation();
    // The window active before is active again at once; a dialog's owner, still disabled here,
    // is activated as the dialog closes.
    HWND now = ::GetActiveWindow();
    // The activation is moved only if no window is active or the closing one still is. A window
    // that became active in the meantime keeps it.
    if ((!now || now == m_hModal) && m_hWasActive != m_hModal && ::IsWindow(m_hWasActive) && ::IsWindowVisible(m_hWasActive) &&
        ::IsWindowEnabled(m_hWasActive))
        ::SetActiveWindow(m_hWasActive);
    // What waited for the boxes runs once the code that asked this one has had its answer.
    if (g_modals.empty()) RunWaitingCallsLater();
}

void platform::detail::WaitedWindowClosed(HWND hWnd) {
    // The closing of other windows changes nothing; only the one the calls wait for lets them go
    // on.
    if (!hWnd || hWnd != g_hWaitedWindow) return;
    g_hWaitedWindow = nullptr;
    if (g_modals.empty()) RunWaitingCallsLater();
}

void platform::detail::ModalScope::HoldNewWindow(HWND hWnd) {
    ModalScope* holder = nullptr;
    // Looks outwards from the innermost scope until one frees the window; the last scope before
    // that holds it. With A, B and C open, C innermost, a window owned by B's is held by C and
    // usable again when C closes. One that none frees is held by A, and one owned by C's is not
    // held.
    for (auto it = g_modals.rbegin(); it != g_modals.rend() && !(*it)->Frees(hWnd); ++it) holder = *it;
    if (!holder || !::IsWindowEnabled(hWnd)) return;
    ::EnableWindow(hWnd, FALSE);
    holder->m_disabled.push_back(hWnd);
}

int CWnd::RunModalLoop(DWORD dwFlags) {
    // The handle is copied because the object may be deleted during the loop, after which m_hWnd
    // can no longer be read.
    HWND h = m_hWnd;
    // One object cannot run two loops at once, as both would share the flags and the result.
    if (!IsWindow(h) || (m_nFlags & WF_MODALLOOP)) return -1;
    // A loop opened from another's first pass comes over that window shown.
    platform::detail::ShowWaitingModals();
    // Set before the scope is built, whose disabling runs handlers. An EndModalLoop called from
    // one of them then still ends the loop.
    m_nFlags |= WF_MODALLOOP | WF_CONTINUEMODAL;
    // Nothing else of ours takes input while this window is modal, its owner least of all.
    platform::detail::ModalScope modal(h);
    // A window that is visible already does not have to be shown by the loop.
    bool showOnIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
    if (showOnIdle) WaitingToShow().push_back(h);
    LONG idleCount = 0;
    bool alive = true;
    platform::detail::PumpScope pump;
    for (;;) {
        // Each pass handles what is pending, does the idle work once and then sleeps until
        // something new arrives.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // The window is tested first: if it is gone, the object may be too, and the short circuit
        // keeps ContinueModal from being called on it.
        if (!(alive = IsWindow(h)) || platform::QuitPending() || !ContinueModal()) break;
        if (showOnIdle) {
            ShowModalNow(h);
            showOnIdle = false;
        }
        // The count rises with each pass and is not reset during the loop.
        if (!(dwFlags & MLF_NOKICKIDLE)) ::SendMessage(h, WM_KICKIDLE, 0, idleCount++);
        // The idle handler can also end the loop or destroy the window. Without this test the loop
        // would first sleep until another event came.
        if (!(alive = IsWindow(h)) || !ContinueModal()) break;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!(alive = IsWindow(h)) || platform::QuitPending() || !ContinueModal()) break;
    }
    // The loop ended before its first idle moment, so the window must not be left on the waiting
    // list.
    if (showOnIdle) WaitingToShow().erase(std::remove(WaitingToShow().begin(), WaitingToShow().end(), h), WaitingToShow().end());
    if (!alive) return -1;  // the window (and perhaps its object) is gone
    // Reached only while the window exists, so the members can still be used.
    m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
    if (platform::QuitPending()) return -1;  // the quit stays pending for the loops outside
    return m_nModalResult;
}

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }

// Stores the result and asks the loop to stop; RunModalLoop returns the result after its next
// test. A second call before that still replaces the result but does not wake the loop again.
void CWnd::EndModalLoop(int nResult) {
    m_nModalResult = nResult;
    if (m_nFlags & WF_CONTINUEMODAL) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        ::PostMessage(nullptr, WM_NULL, 0, 0);  // wakes the loop
    }
}

// ---- CWnd: default handlers ----------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT) { return (int)Default(); }
// Like the handlers below that only call Default, this ignores its arguments, because Default
// sends on the original message. An override that leaves out the base call suppresses the default
// processing.
void CWnd::OnDestroy() { Default(); }

void CWnd::OnNcDestroy() {
    if (CWinThread* thread = AfxGetThread(); thread && thread->m_pMainWnd == this) {
        // Cleared first, so the thread does not keep a pointer to an object that PostNcDestroy may
        // delete.
        thread->m_pMainWnd = nullptr;
        PostQuitMessage(0);  // the main window's end ends the program
    }
    Default();
    // The default processing above still needs the handle, so the link is cut only after it.
    if (m_hWnd) DetachObject(m_hWnd, this, false);
    // Must stay last, as an override may delete the object here. OnWndMsg and WindowProc touch
    // only local values afterwards.
    PostNcDestroy();
}

// The default for WM_CLOSE destroys the window, so an override that does not call this keeps it
// open.
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar) {
    // A scroll bar control is offered the message first, and only if it does not take it does the
    // default follow. The window's own bars have no object and go straight to the default.
    if (pScrollBar && reinterpret_cast<CWnd*>(pScrollBar)->SendChildNotifyLastMsg()) return;
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar) {
    if (pScrollBar && reinterpret_cast<CWnd*>(pScrollBar)->SendChildNotifyLastMsg()) return;
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
UINT CWnd::OnGetDlgCode() { return (UINT)Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnNcPaint() { Default(); }

void CWnd::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    // The control that asks to be drawn draws itself (its OnChildNotify gives DrawItem).
    if (lpDrawItemStruct && lpDrawItemStruct->CtlType != ODT_MENU) {
        // Menu items are kept out by the test above, since for them hwndItem is not a control's
        // handle.
        CWnd* ctl = FromHandlePermanent(lpDrawItemStruct->hwndItem);
        LRESULT r = 0;
        // The result in r is not passed on; OnWndMsg answers TRUE for WM_DRAWITEM in either case.
        if (ctl && ctl->OnChildNotify(WM_DRAWITEM, (WPARAM)nIDCtl, reinterpret_cast<LPARAM>(lpDrawItemStruct), &r)) return;
    }
    Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    // Menu items have no control to ask, so they go to the default.
    if (lpMeasureItemStruct && lpMeasureItemStruct->CtlType != ODT_MENU) {
        // Unlike the drawing structure, this one holds no window handle, so the control is found
        // by its id.
        CWnd* ctl = FromHandlePermanent(::GetDlgItem(m_hWnd, nIDCtl));
        LRESULT r = 0;
        if (ctl && ctl->OnChildNotify(WM_MEASUREITEM, (WPARAM)nIDCtl, reinterpret_cast<LPARAM>(lpMeasureItemStruct), &r))
            return;
    }
    Default();
}

void CWnd::OnInitMenu(CMenu*) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return (int)Default(); }
void CWnd::OnCancelMode() { Default(); }
