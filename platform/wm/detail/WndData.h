#pragma once
// Private to the window sources of the platform: the state kept per window handle, the Qt side
// of a window and the helpers the window sources share. Everything here runs on the GUI thread
// unless it says otherwise.
#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <vector>

#include "platform/core/detail/CurrentThread.h"
#include "platform/wm/Wnd.h"
#include "platform/wm/detail/WndImpl.h"

class QScrollBar;
struct xcb_connection_t;

namespace platform::detail {

struct WndData {
    HWND hwnd { nullptr };
    CWnd* wnd { nullptr };           // the C++ object whose procedure gets the messages
    bool platformOwned { false };    // wnd was made by the platform and is deleted with the window
    QPointer<QWidget> widget;
    bool selfDrawn { true };         // our surface widget, not a Qt control
    CString className;
    WndClassInfo cls;
    DWORD style { 0 };
    DWORD exStyle { 0 };
    UINT id { 0 };                   // control id of a child window
    LONG_PTR userData { 0 };
    HWND parent { nullptr };         // child windows
    HWND owner { nullptr };          // top-level windows
    HWND lastFocus { nullptr };      // a top-level window's: the window in it that had the focus last
    CString text;
    bool destroying { false };
    HFONT font { nullptr };

    // Painting: what is invalid, the client pixels and the paint in progress.
    QRegion invalid;
    bool eraseNeeded { false };
    QImage surface;
    // The surface lies in the top-level's backing store (a view of its image at the client
    // area), not in an image of its own: the image and place it was made for.
    bool surfaceInStore { false };
    const uchar* storeBits { nullptr };
    QSize storeSize;
    QPoint storeAt;
    bool painting { false };
    QRegion paintRegion;
    HDC paintDC { nullptr };
    bool redraw { true };            // WM_SETREDRAW

    // Window scroll bars (SB_HORZ, SB_VERT).
    SCROLLINFO scroll[2] {};
    bool scrollDisabled[2] { false, false };
    QScrollBar* bars[2] { nullptr, nullptr };
    bool tracking[2] { false, false };

    QMargins extraNonClient;
    QPoint appliedOrigin { 0, 0 };        // client origin the children are placed for
    QSize reportedClientSize { -1, -1 };  // what the last WM_SIZE told
    UINT reportedSizeType { SIZE_RESTORED };
    bool deferReport { false };           // inside SetWindowPos or creation: no WM_SIZE yet
    QPoint reportedPos { INT32_MIN, INT32_MIN };
    QSize minTrack { 0, 0 };
    QSize maxTrack { 0, 0 };
};

// The table of handles. Lookups of a dead or unknown handle give null.
//
// A WndData* is good only until the next call that can run a window procedure: CallProc,
// SendMessage, the window functions, and Qt calls that move, show, hide, reparent, enable or
// focus a widget (its events become WM_SIZE, WM_MOVE, WM_SETFOCUS ...). Any of those may
// destroy the window and free its data, so code looks the handle up again after them, and the
// helpers that can run a procedure take the handle, not the data. GUI thread only: from
// another thread Data() refuses (null), logs the call and stops a debug build.
WndData* Data(HWND hWnd);
// The window the GUI thread found last (handle 0: none), without a search; null for any other
// (a window's messages tend to come in runs).
extern uintptr_t g_lastHandle;
extern WndData* g_lastData;
inline WndData* LastData(HWND hWnd) {
    return reinterpret_cast<uintptr_t>(hWnd) == g_lastHandle && OnGuiThread() ? g_lastData : nullptr;
}
WndData* DataOfWidget(const QWidget* w);  // the window a widget (or a routed inner widget) is
bool IsAliveAnyThread(HWND hWnd);
std::vector<HWND> Children(HWND hWnd);    // Z order, top first
std::vector<HWND> TopLevels();            // Z order, top first
void RaiseTopLevel(HWND hWnd);
bool OwnedBy(HWND hWnd, HWND hOwner);  // hOwner owns it, or owns its owner, and so on
void RaiseOwnedWindows(HWND hWnd);  // owned windows back above their owner
void LowerTopLevel(HWND hWnd);

// Creation, destruction and binding objects to handles.
bool CreateWindowFor(CWnd* wnd, CREATESTRUCT& cs);
void DestroyTree(HWND hWnd);
void DestroyAllWindows();  // at the program's end, before the GUI goes away
void AttachObject(HWND hWnd, CWnd* wnd);
void DetachObject(HWND hWnd, CWnd* wnd, bool replace);  // replace: a plain CWnd takes over
void FocusChangedByQt(HWND gained, HWND lost);
// Activation: Activate changes the program's active window at once (WM_ACTIVATE to the window
// that loses it and the one that gains it, then the focus back where it was in the window that
// gains it, unless the caller gives it one) and has the window system follow; the window
// system's own reports change it too, and a report of the window active already sends nothing.
void Activate(HWND top, bool restoreFocus = true);
// A box or modal dialog goes; keep: the program shows a window or goes back to one as another
// closes, and keeps it against the window system's reports of others at the hold's end too.
void HoldActivation(bool keep = false);
void RequestActivation(QWidget* w);  // the window system gives w's top-level window the keyboard
void GiveKeyboardNow(QWidget* w);    // the same at once, for a window taking it back from one of ours
xcb_connection_t* XcbConnection();   // the toolkit's connection to the X server; null off X
void ActivationChangedByQt(HWND top, bool active);
// A top-level window closed or hid: the calls that waited for it (WhenNoBoxOpen) go on.
void WaitedWindowClosed(HWND hWnd);
HWND CaptureWindow();

// Geometry of the Qt side.
inline RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
QPoint ClientOrigin(const WndData* d);    // client area's top-left inside the widget
QRect ClientRectOf(const WndData* d);     // in client coordinates (0, 0, w, h)
QRect ClientAreaOf(const WndData* d);     // the client area inside the widget
QMargins NonClientMargins(const WndData* d);
// The border a style draws on each side: its frame (unless `frame` is false) and its edges.
int BorderWidth(DWORD style, DWORD exStyle, bool frame);
// Whether a self-drawn window draws its frame (a captioned top-level window's is the window manager's).
bool DrawsOwnFrame(const WndData* d);
void LayoutNonClient(HWND hWnd);          // scroll bars placed; WM_SIZE when the client changed
void ReportGeometry(HWND hWnd);           // WM_MOVE / WM_SIZE for what changed since last told
int ScrollBarExtent();

// Message dispatch. CallProc runs the window's procedure for one message; Deliver runs a
// queued message (pre-translation first). The current message is what CWnd::Default uses.
LRESULT CallProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallProcMsg(const MSG& msg);
void RunOnGuiThread(std::function<void()> fn);
bool PreTranslate(MSG* msg);
void Deliver(const MSG& msg);
const MSG* CurrentMessage();
void EnsureRouter();
QObject* Router();

// Input: Qt events of a window's widget become messages.
bool HandleWidgetEvent(QWidget* w, QEvent* e);
// While a message made from a Qt event is handled, DefWindowProc of a Qt control hands that
// event to the widget. A scope hides the event from messages that are not that one (a message
// sent by a handler). Inline: every notification a window gets passes one.
struct InputCtx;
extern InputCtx* g_inputCtx;  // the Qt input event whose messages are being handled, if any
bool HandlingInputOf(const MSG& msg);  // msg is the message made from that event
struct InputScope {
    explicit InputScope(const MSG* keepFor) : saved(g_inputCtx) {
        if (!keepFor || !HandlingInputOf(*keepFor)) g_inputCtx = nullptr;
    }
    ~InputScope() { g_inputCtx = saved; }
    InputScope(const InputScope&) = delete;
    InputScope& operator=(const InputScope&) = delete;
    InputCtx* saved;
};
bool RequestCharacters(const MSG* keyDown);  // TranslateMessage of a key being handled
extern POINT g_lastMouse;                    // in screen coordinates
inline POINT LastMousePos() { return g_lastMouse; }
bool IsInputMessage(UINT message);
// DefWindowProc of a Qt control for an input message: the toolkit's own handling.
bool ForwardInputDefault(WndData* d, UINT message, WPARAM wParam, LPARAM lParam);
void ResetKeyState();

// Painting.
void PaintNow(HWND hWnd);                  // WM_ERASEBKGND + WM_PAINT for the invalid region
void ResizeSurface(WndData* d, QSize oldClient, QSize newClient);
void InvalidateClient(WndData* d, const QRegion& region, bool erase);
void ShowSurface(HWND hWnd, QWidget* w, QPaintEvent* e);
bool ClassBackground(const WndData* d, QColor* color);
bool EraseBackground(WndData* d);         // DefWindowProc of WM_ERASEBKGND: the class colour

// Window scroll bars.
void CreateScrollBars(WndData* d);
void SyncScrollBar(WndData* d, int bar);

// Timers and handles going away.
void KillWindowTimers(HWND hWnd);
void ForgetWindow(HWND hWnd);              // focus, capture, active state

// Cursors: the window the mouse is over (its last mouse message), the cursor a window shows by
// default for a hit-test code (DefWindowProc of WM_SETCURSOR), the clipping of ClipCursor.
HWND MouseWindow();
void NoteMouseWindow(HWND hWnd);
void DefaultCursor(WndData* d, int hitTest, UINT message);
void ClipToCursorRect(QPoint* global);
LRESULT IconMessage(WndData* d, UINT message, WPARAM wParam, LPARAM lParam);  // WM_SETICON, WM_GETICON
bool RememberedCursorPos(QPoint* p);  // SetCursorPos on a screen that cannot move the pointer
void ForgetCursorPos();

// A loop that follows the mouse itself (drag and drop) sees mouse and key input before any
// window does; the hook answers true for input it took.
using InputHook = std::function<bool(UINT message, POINT screen, UINT mk, UINT vk)>;
void SetInputHook(InputHook hook);  // an empty function removes it

// Key and button state for GetKeyState.
void SetKeyDown(UINT vk, bool down);
void SyncModifiers(Qt::KeyboardModifiers mods);
void SyncButtons(Qt::MouseButtons buttons);

}  // namespace platform::detail
