#pragma once
// Inside the platform only: how control classes (edit boxes, buttons, list boxes ...) become
// windows whose widget is a real Qt widget, and how platform code gets from a handle to its
// widget and back.
//
// A control class is a registered window class with a widget factory and a class procedure:
//
//     WndClassInfo info;
//     info.createWidget = [](const CREATESTRUCT& cs) -> QWidget* {
//         auto* edit = new QLineEdit;                     // no parent: the platform places it
//         edit->setText(ToQString(cs.lpszName));
//         return edit;
//     };
//     info.proc = [](HWND h, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
//         auto* edit = static_cast<QLineEdit*>(WidgetFromHandle(h));
//         if (msg == WM_SETTEXT) { ...; *result = TRUE; return true; }
//         return false;                                   // not ours: the generic default
//     };
//     RegisterWndClass("Edit", info);
//
// CWnd::Create("Edit", ...) (or CreateEx, or a dialog template naming the class) then makes a
// window over a new QLineEdit: parented, placed in the parent's client coordinates, shown per
// WS_VISIBLE, enabled per WS_DISABLED, with a handle, a CWnd and the usual WM_NCCREATE,
// WM_CREATE, WM_SIZE, WM_MOVE. CEdit and friends are CWnd subclasses that create with their
// class name and talk to the widget through WidgetFromHandle.
//
// Messages and the widget's own behaviour:
// - The class procedure sees every message that reaches DefWindowProc (a CWnd subclass that
//   does not handle a message, or calls the base handler, ends there). It is the control's
//   "window class procedure": EM_/BM_/LB_ messages, WM_SETTEXT/WM_GETTEXT over the widget's
//   text, WM_GETDLGCODE, ... Returning false falls through to the generic DefWindowProc.
// - Keys, characters, mouse buttons, moves and the wheel that the user gives the widget become
//   WM_KEYDOWN/WM_CHAR/WM_LBUTTONDOWN/... : pre-translated (PreTranslateMessage from the
//   window up through its parents, TRUE swallows the input) and sent to the window procedure.
//   When such a message reaches DefWindowProc the widget gets the original Qt event, right
//   then, so a subclass handler that calls its base handler sees the widget's new state after
//   the call, and one that does not call it keeps the input from the widget. A key that makes
//   text reaches the widget when both its WM_KEYDOWN and its WM_CHAR got the default.
// - The same messages sent or posted by the program (SendMessage(hEdit, WM_CHAR, 'a', 0))
//   reach the widget as synthesised Qt events at DefWindowProc, as Win32 controls take them.
// - Focus, show, move and size events of the widget become WM_SETFOCUS/WM_KILLFOCUS, WM_SIZE,
//   WM_MOVE and are left to the widget as well.
// - A composite widget routes the input of its inner parts (the line edit inside an editable
//   combo box) to the window with RouteInput; those events then go the same way.
// - Controls do not paint through WM_PAINT: the widget paints itself. Self-drawn windows (a
//   class without a widget factory) paint through the surface (platform/detail/Surface.h).
#include <QMargins>

#include <functional>
#include <vector>

#include "platform/wm/Wnd.h"

class QImage;
class QRegion;
class QString;
class QWidget;

namespace platform::detail {

struct WndClassInfo {
    UINT style { 0 };               // CS_ flags; CS_DBLCLKS gives double-click messages
    HBRUSH background { nullptr };  // (HBRUSH)(COLOR_xxx + 1) or a brush of the painting side
    HCURSOR cursor { nullptr };
    HICON icon { nullptr };
    // Builds the widget of a new window of the class; null for a self-drawn window class.
    std::function<QWidget*(const CREATESTRUCT& cs)> createWidget;
    // The class's own message handling; true when it handled the message (result set).
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> proc;
    // The object of a window the platform makes without a program object (a dialog's control,
    // a window its program object let go): the control class's own, so that a cast of
    // CWnd::FromHandle to that class is sound. Null: a plain CWnd.
    CWnd* (*makeObject)() { nullptr };
};

// Registers a class by name (case-insensitive, as Windows). False when the name is taken.
LIRANO_EXPORT bool RegisterWndClass(const char* name, const WndClassInfo& info);
LIRANO_EXPORT const WndClassInfo* FindWndClass(const char* name);
// A new object for a window of the class that the platform makes (see makeObject above).
LIRANO_EXPORT CWnd* NewPlatformObject(const char* className);

// Handle <-> widget <-> CWnd. Null for dead handles and widgets that are no window.
LIRANO_EXPORT QWidget* WidgetFromHandle(HWND hWnd);
LIRANO_EXPORT HWND HandleFromWidget(const QWidget* widget);  // routed inner widgets too
LIRANO_EXPORT CWnd* WndFromWidget(const QWidget* widget);

// The input of an inner widget of a control goes to the control's window (see above).
LIRANO_EXPORT void RouteInput(QWidget* inner, HWND hWnd);

// The window's CWnd was made by platform code (a dialog's control without a C++ object of its
// own): it is deleted after WM_NCDESTROY, or when a program object attaches to the window.
LIRANO_EXPORT void SetPlatformOwned(HWND hWnd);

// Extra non-client space inside a window (a menu bar above the client area): the client area
// shrinks by these margins; the space belongs to the widgets the caller puts there.
LIRANO_EXPORT void SetNonClientExtra(HWND hWnd, const QMargins& margins);

// Held while Qt calls into window code (event filters, signal handlers of a control that send
// WM_COMMAND to the parent): a window destroyed meanwhile keeps its widget until Qt is done
// with it (deleteLater) instead of deleting it under Qt's feet.
struct LIRANO_EXPORT InQtCallback {
    InQtCallback();
    ~InQtCallback();
    InQtCallback(const InQtCallback&) = delete;
    InQtCallback& operator=(const InQtCallback&) = delete;
    static bool Active();
};

// The surface of a self-drawn window (the client pixels its DCs draw on; null for a window
// without one), and inside WM_PAINT the surface with the region being painted (false outside).
LIRANO_EXPORT QImage* GetClientSurface(HWND hWnd);
LIRANO_EXPORT bool GetPaintTarget(HWND hWnd, QImage** surface, QRegion* region);

// Modal windows still waiting for their loop's first idle moment to show are shown now: a box
// or dialog about to open over them (from that loop's first pass) must not stand over a window
// that stays hidden, or blank, until it ends.
LIRANO_EXPORT void ShowWaitingModals();

// A box or modal dialog holds the whole program while it is open, as the toolkit's own boxes do:
// every other top-level window of ours takes no input until it closes. Disabling the owner alone
// would leave the floating windows it owns (top-level windows of their own) open to clicks and
// keys that act behind the box. The modal window and the windows it owns are left alone; the
// windows the scope disabled are enabled again at its end, one disabled before stays so. A
// window made while the box is open is held as well (HoldNewWindow), or it would take the
// keyboard over the box.
// At its end the window that was active before it is active again at once, as Windows activates
// a box's owner when the box goes, unless another took the activation meanwhile; so a focus
// given right after the box stays, whenever the window system reports the activation.
class LIRANO_EXPORT ModalScope {
public:
    explicit ModalScope(HWND hModal);  // null for a toolkit box or dialog, which is none of ours
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

    // A top-level window just made: free when it is the innermost box or that box owns it; else
    // held by the scope whose end leaves an owner of it innermost, the outermost one when no box
    // owns it.
    static void HoldNewWindow(HWND hWnd);
    HWND Modal() const { return m_hModal; }

private:
    bool Frees(HWND hWnd) const;  // the modal window itself, or a window it owns
    struct Lent {
        ModalScope* holder;
        HWND hWnd;
    };

    HWND m_hModal;
    HWND m_hWasActive;
    std::vector<HWND> m_disabled;
    // Windows an outer scope held since they were made under it (this modal window, made with
    // an owner of its own, and the helpers it made): they take input while this one is open,
    // and the outer scope holds them again at its end.
    std::vector<Lent> m_lent;
};
// The box or modal dialog open now comes to the front and takes the keyboard (a press on a window
// it holds, an activation the window system gives such a window).
LIRANO_EXPORT void BringModalForward();
// The innermost modal window of ours open now (toolkit boxes left out); null when none.
LIRANO_EXPORT HWND InnermostModal();

// GBK <-> Qt text at the screen boundary.
LIRANO_EXPORT QString ToQString(const char* gbk);
LIRANO_EXPORT CString FromQString(const QString& s);

}  // namespace platform::detail
