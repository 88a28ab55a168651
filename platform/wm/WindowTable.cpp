// The table of window handles and the window functions on handles: creation and destruction,
// parents and owners, geometry, text, styles, focus, capture and activation.
#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QPainter>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/core/EventLoop.h"
#include "platform/core/Gbk.h"
#include "platform/core/Module.h"
#include "platform/core/detail/CurrentThread.h"
#include "platform/wm/Menu.h"
#include "platform/gdi/detail/Surface.h"
#include "platform/wm/detail/WindowText.h"
#include "platform/wm/detail/WndData.h"

namespace platform::detail {
namespace {

// The desktop is a handle of its own below the first window's.
const HWND kDesktop = reinterpret_cast<HWND>(uintptr_t(0x10000));

struct WindowTableData {
    std::mutex lock;  // the map's changes (GUI thread) and reads from other threads (IsWindow, PostMessage)
    std::unordered_map<uintptr_t, std::unique_ptr<WndData>> byHandle;
    uintptr_t next { 0x10010 };
    // GUI thread only:
    std::vector<HWND> zorder;  // top-level windows, top first
    std::unordered_map<const QWidget*, HWND> byWidget;
    HWND focus { nullptr };
    HWND capture { nullptr };
    bool settingFocus { false };
    HWND active { nullptr };      // the active top-level window as the program sees it (Activate)
    std::vector<HWND> activated;  // top-level windows as they were last activated, the latest first
    HWND asked { nullptr };       // asked of the window system to activate, until it reports it
    bool followPosted { false };  // the window system is asked to follow `active` on the next turn
    QDeadlineTimer holdUntil;     // set as a box or modal dialog goes (HoldActivation); expired
    bool holdKeeps { false };     // the hold is the program's choice of a window to show or go back to
};

WindowTableData& Windows() {
    static WindowTableData* table = new WindowTableData;  // outlives static destruction: windows may die late
    return *table;
}

struct ClassTable {
    std::mutex lock;
    std::map<std::string, std::pair<std::string, WndClassInfo>> byName;  // key: lower case
};

std::string LowerClassName(const char* s) {
    std::string r(s ? s : "");
    for (char& c : r) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return r;
}

ClassTable& Classes() {
    static ClassTable* table = [] {
        auto* t = new ClassTable;
        // The framework's classes show the arrow (a child would otherwise show its parent's).
        const HCURSOR arrow = reinterpret_cast<HCURSOR>(uintptr_t(0x50000 + 32512));
        WndClassInfo wnd;
        wnd.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wnd.cursor = arrow;
        t->byName[LowerClassName(AFX_WND)] = {AFX_WND, wnd};
        WndClassInfo bar;
        bar.style = CS_DBLCLKS;
        bar.cursor = arrow;
        bar.background = reinterpret_cast<HBRUSH>(uintptr_t(15 + 1));  // COLOR_BTNFACE
        t->byName[LowerClassName(AFX_WNDCONTROLBAR)] = {AFX_WNDCONTROLBAR, bar};
        WndClassInfo view = wnd;
        view.background = reinterpret_cast<HBRUSH>(uintptr_t(5 + 1));  // COLOR_WINDOW
        t->byName[LowerClassName(AFX_WNDFRAMEORVIEW)] = {AFX_WNDFRAMEORVIEW, view};
        return t;
    }();
    return *table;
}

// The self-drawn window's widget: shows the surface, takes input methods.
class SurfaceWidget : public QWidget {
public:
    SurfaceWidget() {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_InputMethodEnabled);
        setFocusPolicy(Qt::NoFocus);  // focus comes from SetFocus, as on Windows
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        if (WndData* d = DataOfWidget(this)) ShowSurface(d->hwnd, this, e);
        else QPainter(this).fillRect(rect(), palette().window());  // a window going away
    }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
        if (query == Qt::ImEnabled) return true;
        return QWidget::inputMethodQuery(query);
    }
};

bool IsTopLevel(const WndData* d) { return d->parent == nullptr; }

QMargins FrameMargins(const WndData* d) {
    if (!IsTopLevel(d) || !d->widget) return QMargins();
    QWindow* win = d->widget->windowHandle();
    return win ? win->frameMargins() : QMargins();
}

// The window rectangle in the parent's client coordinates (child) or on the screen.
QRect WindowRectInParent(const WndData* d) {
    QWidget* w = d->widget;
    if (!w) return QRect();
    if (IsTopLevel(d)) return w->frameGeometry();
    const WndData* p = Data(d->parent);
    QPoint origin = p ? ClientOrigin(p) : QPoint();
    return QRect(w->pos() - origin, w->size());
}

void PlaceWidget(WndData* d, const QRect& r) {
    QWidget* w = d->widget;
    if (!w) return;
    QSize size(std::max(0, r.width()), std::max(0, r.height()));
    if (IsTopLevel(d)) {
        QMargins fm = FrameMargins(d);
        w->move(r.topLeft());
        w->resize(std::max(0, size.width() - fm.left() - fm.right()),
                  std::max(0, size.height() - fm.top() - fm.bottom()));
    } else {
        const WndData* p = Data(d->parent);
        QPoint origin = p ? ClientOrigin(p) : QPoint();
        w->setGeometry(QRect(r.topLeft() + origin, size));
    }
}

// The part of a parent's client area a child leaves uncovered must be painted again, as a
// parent that clips its children would get it.
void ExposeParent(const WndData* d, const QRect& oldRect, const QRect& newRect) {
    if (IsTopLevel(d)) return;
    WndData* p = Data(d->parent);
    if (!p) return;
    QRegion exposed = QRegion(oldRect).subtracted(QRegion(newRect));
    if (!exposed.isEmpty()) InvalidateClient(p, exposed, true);
}

void SendMinMaxInfo(HWND h) {
    WndData* d = Data(h);
    if (!d || !IsTopLevel(d)) return;
    QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                    : QRect(0, 0, 1024, 768);
    MINMAXINFO mmi {};
    mmi.ptMaxSize = POINT{screen.width(), screen.height()};
    mmi.ptMaxPosition = POINT{screen.left(), screen.top()};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
    mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXVIRTUALSCREEN) + 12, GetSystemMetrics(SM_CYVIRTUALSCREEN) + 12};
    MINMAXINFO asked = mmi;
    CallProc(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    d = Data(h);
    if (!d || !d->widget) return;
    QMargins fm = FrameMargins(d);
    if (mmi.ptMinTrackSize.x != asked.ptMinTrackSize.x || mmi.ptMinTrackSize.y != asked.ptMinTrackSize.y) {
        d->minTrack = QSize(mmi.ptMinTrackSize.x, mmi.ptMinTrackSize.y);
        d->widget->setMinimumSize(std::max(0, d->minTrack.width() - fm.left() - fm.right()),
                                  std::max(0, d->minTrack.height() - fm.top() - fm.bottom()));
        if (!(d = Data(h)) || !d->widget) return;  // a resize ran WM_SIZE
    }
    if (mmi.ptMaxTrackSize.x != asked.ptMaxTrackSize.x || mmi.ptMaxTrackSize.y != asked.ptMaxTrackSize.y) {
        d->maxTrack = QSize(mmi.ptMaxTrackSize.x, mmi.ptMaxTrackSize.y);
        d->widget->setMaximumSize(std::max(0, d->maxTrack.width() - fm.left() - fm.right()),
                                  std::max(0, d->maxTrack.height() - fm.top() - fm.bottom()));
    }
}

Qt::WindowFlags TopLevelFlags(DWORD style, DWORD exStyle, bool owned) {
    Qt::WindowFlags f = Qt::Window;
    // Owned windows stay off the task bar: dialogs with a caption, tool windows without.
    if (owned) f = (style & WS_CAPTION) == WS_CAPTION ? Qt::Dialog : Qt::Tool;
    if (exStyle & WS_EX_TOOLWINDOW) f = Qt::Tool;
    if ((style & WS_CAPTION) != WS_CAPTION) f |= Qt::FramelessWindowHint;
    if (exStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (style & WS_SYSMENU) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX) f |= Qt::WindowMinimizeButtonHint;
    if (style & WS_MAXIMIZEBOX) f |= Qt::WindowMaximizeButtonHint;
    return f;
}

// An owned window stays above its owner without being its Qt child (a Qt child would be
// disabled with its owner during a modal loop).
void ApplyOwner(WndData* d) {
    if (!IsTopLevel(d) || !d->owner || !d->widget) return;
    WndData* o = Data(d->owner);
    if (!o || !o->widget) return;
    d->widget->winId();
    o->widget->window()->winId();
    if (QWindow* win = d->widget->windowHandle()) win->setTransientParent(o->widget->window()->windowHandle());
}

// Whether the window system raises windows and grabs the mouse (the offscreen platform of the
// tests cannot and says so on every call).
bool RealWindowSystem() {
    static const bool real = QGuiApplication::platformName() != QLatin1String("offscreen") &&
                             QGuiApplication::platformName() != QLatin1String("minimal");
    return real;
}

void Raise(QWidget* w) {
    if (!w->isWindow() || RealWindowSystem()) w->raise();
}

void SetVisibleBit(WndData* d, bool visible) {
    if (visible) d->style |= WS_VISIBLE;
    else d->style &= ~WS_VISIBLE;
}

void SyncStateBits(WndData* d) {
    if (!IsTopLevel(d) || !d->widget) return;
    Qt::WindowStates s = d->widget->windowState();
    d->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
    if (s & Qt::WindowMaximized) d->style |= WS_MAXIMIZE;
    if (s & Qt::WindowMinimized) d->style |= WS_MINIMIZE;
}

// Gives the Qt focus to a window's widget without the focus events sending messages twice. In
// a window that is not active it becomes the window's focus, which the window takes when the
// window system activates it.
void QtFocus(QWidget* w) {
    if (!w) return;
    Windows().settingFocus = true;
    w->setFocus(Qt::OtherFocusReason);
    Windows().settingFocus = false;
}

// The window system hears which window is active after the current message, once: a box's end
// and a focus given right after it in another window ask for the last, never for both in turn.
void FollowActiveWindow() {
    WindowTableData& t = Windows();
    if (t.followPosted) return;
    t.followPosted = true;
    QTimer::singleShot(0, Router(), [] {
        WindowTableData& t = Windows();
        t.followPosted = false;
        WndData* d = Data(t.active);
        if (!d || !d->widget || !d->widget->isVisible() || QApplication::activeWindow() == d->widget) return;
        t.asked = t.active;
        RequestActivation(d->widget);
    });
}

WPARAM ActivateParam(HWND h, WORD state) {
    const WndData* d = Data(h);
    return MAKEWPARAM(state, d && (d->style & WS_MINIMIZE) ? 1 : 0);
}

// Whether a window in a top-level window can have the focus: shown and enabled, its parents too.
bool CanFocusIn(HWND top, HWND h) {
    if (!IsWindow(h) || GetAncestor(h, GA_ROOT) != top || !IsWindowVisible(h)) return false;
    for (HWND w = h; w && w != top; w = GetParent(w)) {
        if (!IsWindowEnabled(w)) return false;
    }
    return true;
}

// Activation: the program's active window changes at once, as on Windows; the window that loses
// it and the one that gains it hear WM_ACTIVATE before the call returns. A window the activation
// comes back to has the focus again where it was in it when it lost it (a frame's WM_ACTIVATE
// gives it to its page; the trader had it in a bar), unless the caller gives it a focus itself.
void ActivateNow(HWND top, bool restoreFocus = true) {
    WindowTableData& t = Windows();
    HWND old = IsWindow(t.active) ? t.active : nullptr;
    if (top == old) return;
    t.active = top;
    if (top) {
        std::erase(t.activated, top);
        t.activated.insert(t.activated.begin(), top);
    }
    const WndData* d = top && restoreFocus ? Data(top) : nullptr;
    const HWND back = d ? d->lastFocus : nullptr;  // taken before WM_ACTIVATE moves the focus
    if (old) CallProc(old, WM_ACTIVATE, ActivateParam(old, WA_INACTIVE), reinterpret_cast<LPARAM>(top));
    if (top && t.active == top) CallProc(top, WM_ACTIVATE, ActivateParam(top, WA_ACTIVE), reinterpret_cast<LPARAM>(old));
    if (back && t.active == top && back != GetFocus() && CanFocusIn(top, back)) SetFocus(back);
}

// How long after a box goes the window system is held to the program's active window (on a
// clock of its own: the program's may be a test's).
constexpr qint64 kHoldMs = 300;

bool Holding() { return !Windows().holdUntil.hasExpired(); }

// At the hold's end the window the window system has active then is the program's too, unless
// it is disabled (a box holds it, and the window system has not yet followed a press on it that
// brought the box forward) or the program chose its window itself (one it showed, one the
// activation went back to as another closed; a busy window manager follows late): the program's
// window stays and the window system is asked again.
void TakeActiveWindowAfterHold() {
    static QTimer* atHoldEnd = [] {
        auto* timer = new QTimer;  // the GUI thread's, for the process
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [] {
            WindowTableData& t = Windows();
            // The program activated a window since and has yet to ask the window system for it.
            if (t.followPosted) return;
            HWND now = HandleFromWidget(QApplication::activeWindow());
            if (!now || now == t.active) return;
            if (IsWindowEnabled(now) && !t.holdKeeps) ActivateNow(now);
            else FollowActiveWindow();
        });
        return timer;
    }();
    atHoldEnd->start((int)std::max<qint64>(0, Windows().holdUntil.remainingTime()));
}

// Whether the active window is this top-level window or one it owns, which go with it.
bool HasActivation(HWND h) {
    const WndData* d = Data(h);
    HWND active = Windows().active;
    return d && IsTopLevel(d) && IsWindow(active) && (active == h || OwnedBy(active, h));
}

// The active window of ours closed (it went, or hid): the activation goes back to the window of
// ours that had it before, where the keyboard was in it, rather than to whichever window the
// window manager picks (the main window under a viewer the closed one covered). For a moment
// the window system is held to it, as after a box.
void ActivateAfterClosing(HWND closed) {
    WindowTableData& t = Windows();
    if (platform::QuitPending() || (IsWindow(t.active) && t.active != closed && !OwnedBy(t.active, closed))) return;
    const std::vector<HWND> order = t.activated;
    for (HWND h : order) {
        const WndData* d = Data(h);
        if (h == closed || !d || d->destroying || !d->widget || !d->widget->isVisible() || (d->style & (WS_DISABLED | WS_MINIMIZE)))
            continue;
        HoldActivation(true);
        Activate(h);
        return;
    }
}

void FinishWindow(HWND h, bool rootOfDestroy) {
    WndData* d = Data(h);
    if (!d) return;
    KillWindowTimers(h);
    ForgetWindow(h);
    WaitedWindowClosed(h);
    CWnd* platformObject = d->platformOwned ? d->wnd : nullptr;
    CallProc(h, WM_NCDESTROY, 0, 0);
    // The object may be gone now (PostNcDestroy); only the table entry is touched.
    WindowTableData& t = Windows();
    std::unique_ptr<WndData> entry;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.byHandle.find(reinterpret_cast<uintptr_t>(h));
        if (it == t.byHandle.end()) return;
        entry = std::move(it->second);
        t.byHandle.erase(it);
        if (g_lastHandle == reinterpret_cast<uintptr_t>(h)) g_lastHandle = 0;  // handles are never reused
    }
    t.zorder.erase(std::remove(t.zorder.begin(), t.zorder.end(), h), t.zorder.end());
    SurfaceDestroyed(h);  // a DC kept past the window draws nothing
    if (entry->wnd) entry->wnd->m_hWnd = nullptr;
    delete platformObject;  // a plain CWnd of the platform's own does nothing in PostNcDestroy
    QWidget* w = entry->widget;
    for (auto it = t.byWidget.begin(); it != t.byWidget.end();) {
        if (it->second == h) it = t.byWidget.erase(it);
        else ++it;
    }
    if (w && rootOfDestroy) {
        w->removeEventFilter(Router());
        w->hide();
        if (InQtCallback::Active()) w->deleteLater();
        else delete w;
    }
}

void SendDestroy(HWND h) {
    CallProc(h, WM_DESTROY, 0, 0);
    for (HWND c : Children(h)) SendDestroy(c);
}

void SendNcDestroy(HWND h, bool root) {
    for (HWND c : Children(h)) SendNcDestroy(c, false);
    FinishWindow(h, root);
}

void MarkDestroying(HWND h) {
    if (WndData* d = Data(h)) d->destroying = true;
    for (HWND c : Children(h)) MarkDestroying(c);
}

}  // namespace

uintptr_t g_lastHandle = 0;  // GUI thread
WndData* g_lastData = nullptr;

WndData* Data(HWND hWnd) {
    if (!hWnd || (!OnGuiThread() && !CheckGuiThread("a window function"))) return nullptr;
    const uintptr_t handle = reinterpret_cast<uintptr_t>(hWnd);
    if (handle == g_lastHandle) return g_lastData;
    // Only the GUI thread changes the map, so it reads it without the lock that other threads'
    // reads take.
    WindowTableData& t = Windows();
    auto it = t.byHandle.find(handle);
    if (it == t.byHandle.end()) return nullptr;
    g_lastHandle = handle;
    g_lastData = it->second.get();
    return g_lastData;
}

WndData* DataOfWidget(const QWidget* w) {
    auto& m = Windows().byWidget;
    auto it = m.find(w);
    return it == m.end() ? nullptr : Data(it->second);
}

bool IsAliveAnyThread(HWND hWnd) {
    if (hWnd == kDesktop) return true;
    WindowTableData& t = Windows();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.byHandle.count(reinterpret_cast<uintptr_t>(hWnd)) != 0;
}

std::vector<HWND> Children(HWND hWnd) {
    std::vector<HWND> out;
    if (hWnd == kDesktop) return TopLevels();
    WndData* d = Data(hWnd);
    if (!d || !d->widget) return out;
    const QObjectList& kids = d->widget->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        if (!(*it)->isWidgetType()) continue;
        auto f = Windows().byWidget.find(static_cast<QWidget*>(*it));
        if (f == Windows().byWidget.end()) continue;
        WndData* c = Data(f->second);
        if (c && c->parent == hWnd && c->widget == *it) out.push_back(f->second);
    }
    return out;
}

std::vector<HWND> TopLevels() { return Windows().zorder; }

void RaiseTopLevel(HWND h) {
    auto& z = Windows().zorder;
    auto it = std::find(z.begin(), z.end(), h);
    if (it == z.end()) return;
    z.erase(it);
    z.insert(z.begin(), h);
}

bool OwnedBy(HWND hWnd, HWND hOwner) {
    const WndData* d = Data(hWnd);
    for (int depth = 0; d && d->owner && depth < 64; ++depth) {
        if (d->owner == hOwner) return true;
        d = Data(d->owner);
    }
    return false;
}

// Owned windows stay above their owner, as on Windows: after the owner is raised they are
// raised again in their own order (without a window manager nothing else keeps them there).
void RaiseOwnedWindows(HWND h) {
    auto& z = Windows().zorder;
    std::vector<HWND> owned;  // top first
    for (HWND w : z) {
        if (OwnedBy(w, h)) owned.push_back(w);
    }
    if (owned.empty()) return;
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        RaiseTopLevel(*it);
        WndData* d = Data(*it);
        if (d && d->widget && d->widget->isVisible()) Raise(d->widget);
    }
}

void LowerTopLevel(HWND h) {
    auto& z = Windows().zorder;
    auto it = std::find(z.begin(), z.end(), h);
    if (it == z.end()) return;
    z.erase(it);
    z.push_back(h);
}

int ScrollBarExtent() {
    EnsureApplication();
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

int BorderWidth(DWORD style, DWORD exStyle, bool frame) {
    int border = 0;
    if (frame) {
        if (style & WS_THICKFRAME) border += 4;  // SM_CXFRAME
        else if ((style & WS_CAPTION) == WS_DLGFRAME || (exStyle & WS_EX_DLGMODALFRAME)) border += 3;  // SM_CXDLGFRAME
        else if (style & WS_BORDER) border += 1;
    }
    if (exStyle & WS_EX_CLIENTEDGE) border += 2;
    if (exStyle & WS_EX_STATICEDGE) border += 1;
    return border;
}

bool DrawsOwnFrame(const WndData* d) { return !IsTopLevel(d) || (d->style & WS_CAPTION) != WS_CAPTION; }

QMargins NonClientMargins(const WndData* d) {
    if (!d->selfDrawn) return QMargins();
    int border = BorderWidth(d->style, d->exStyle, DrawsOwnFrame(d));
    QMargins m(border, border, border, border);
    m += d->extraNonClient;
    if (d->style & WS_VSCROLL) m.setRight(m.right() + ScrollBarExtent());
    if (d->style & WS_HSCROLL) m.setBottom(m.bottom() + ScrollBarExtent());
    return m;
}

QPoint ClientOrigin(const WndData* d) {
    QMargins m = NonClientMargins(d);
    return QPoint(m.left(), m.top());
}

// The client area's size inside the widget with these non-client margins.
static QSize ClientSizeOf(const WndData* d, const QMargins& m) {
    if (!d->widget) return QSize(0, 0);
    QSize s = d->widget->size();
    if (IsTopLevel(d) && (d->widget->windowState() & Qt::WindowMinimized)) return QSize(0, 0);
    return QSize(std::max(0, s.width() - m.left() - m.right()), std::max(0, s.height() - m.top() - m.bottom()));
}

QRect ClientRectOf(const WndData* d) {
    if (!d->widget) return QRect();
    return QRect(QPoint(0, 0), ClientSizeOf(d, NonClientMargins(d)));
}

QRect ClientAreaOf(const WndData* d) {
    QMargins m = NonClientMargins(d);
    return QRect(QPoint(m.left(), m.top()), ClientSizeOf(d, m));
}

void ReportGeometry(HWND h) {
    WndData* d = Data(h);
    if (!d || !d->widget) return;
    SyncStateBits(d);
    QSize client = ClientRectOf(d).size();
    UINT type = SIZE_RESTORED;
    if (d->style & WS_MAXIMIZE) type = SIZE_MAXIMIZED;
    if (d->style & WS_MINIMIZE) type = SIZE_MINIMIZED;
    // A change of state is told even when the size stays (a window manager that does not
    // resize a maximised window).
    if (client != d->reportedClientSize || type != d->reportedSizeType) {
        QSize old = d->reportedClientSize;
        d->reportedClientSize = client;
        d->reportedSizeType = type;
        ResizeSurface(d, old, client);
        CallProc(h, WM_SIZE, type, MAKELPARAM(client.width(), client.height()));
        d = Data(h);
        if (!d || !d->widget) return;
    }
    QPoint pos;
    if (IsTopLevel(d)) pos = d->widget->mapToGlobal(ClientOrigin(d));
    else pos = WindowRectInParent(d).topLeft();
    if (pos != d->reportedPos) {
        d->reportedPos = pos;
        CallProc(h, WM_MOVE, 0, MAKELPARAM(pos.x(), pos.y()));
    }
}

// The window calls that are the same for every window: the table side of the handle.
bool CreateWindowFor(CWnd* wnd, CREATESTRUCT& cs) {
    EnsureApplication();
    EnsureRouter();
    if (!CheckGuiThread("CreateWindow")) return false;
    WndClassInfo cls;
    std::string className;
    {
        ClassTable& ct = Classes();
        std::lock_guard<std::mutex> guard(ct.lock);
        auto it = ct.byName.find(LowerClassName(cs.lpszClass ? cs.lpszClass : AFX_WND));
        if (it == ct.byName.end()) return false;
        className = it->second.first;
        cls = it->second.second;
    }
    if (cs.hwndParent == kDesktop) cs.hwndParent = nullptr;  // a top-level window
    bool child = (cs.style & WS_CHILD) != 0;
    WndData* parentData = cs.hwndParent ? Data(cs.hwndParent) : nullptr;
    if (cs.hwndParent && !parentData) return false;
    if (child && !parentData) return false;

    auto entry = std::make_unique<WndData>();
    WndData* d = entry.get();
    d->wnd = wnd;
    d->className = CString(className.c_str());
    d->cls = cls;
    d->style = DWORD(cs.style) & ~WS_VISIBLE;
    if (!(d->style & (WS_CHILD | WS_POPUP))) d->style |= WS_CAPTION | WS_CLIPSIBLINGS;  // overlapped
    d->exStyle = cs.dwExStyle;
    d->selfDrawn = !cls.createWidget;
    if (child) {
        d->parent = cs.hwndParent;
        d->id = UINT(reinterpret_cast<uintptr_t>(cs.hMenu));
    } else if (parentData) {
        d->owner = GetAncestor(cs.hwndParent, GA_ROOT);
    }
    for (int bar = 0; bar < 2; ++bar) {
        d->scroll[bar].cbSize = sizeof(SCROLLINFO);
        d->scroll[bar].nMax = (d->style & (bar ? WS_VSCROLL : WS_HSCROLL)) ? 100 : 0;
    }

    QWidget* w = cls.createWidget ? cls.createWidget(cs) : new SurfaceWidget;
    if (!w) return false;
    d->widget = w;
    WindowTableData& t = Windows();
    HWND h;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        h = reinterpret_cast<HWND>(t.next);
        t.next += 4;
        d->hwnd = h;
        t.byHandle[reinterpret_cast<uintptr_t>(h)] = std::move(entry);
    }
    t.byWidget[w] = h;
    if (child) {
        w->setParent(parentData->widget);
        w->lower();  // new children go to the bottom of the Z order: creation order is tab order
    } else {
        w->setParent(nullptr);
        w->setWindowFlags(TopLevelFlags(d->style, d->exStyle, d->owner != nullptr));
        t.zorder.insert(t.zorder.begin(), h);
    }
    w->setVisible(false);
    w->setMouseTracking(true);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->installEventFilter(Router());
    QObject::connect(w, &QObject::destroyed, Router(), [w] { Windows().byWidget.erase(w); });
    if (d->style & WS_DISABLED) w->setEnabled(false);
    wnd->m_hWnd = h;

    // Position and size; the screen's defaults for CW_USEDEFAULT.
    QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                    : QRect(0, 0, 1024, 768);
    int x = cs.x, y = cs.y, cx = cs.cx, cy = cs.cy;
    if (!child && x == CW_USEDEFAULT) {
        x = screen.left() + screen.width() / 8;
        y = screen.top() + screen.height() / 8;
    }
    if (!child && cx == CW_USEDEFAULT) {
        cx = screen.width() * 3 / 4;
        cy = screen.height() * 3 / 4;
    }
    if (x == CW_USEDEFAULT) x = y = 0;
    if (cx == CW_USEDEFAULT) cx = cy = 0;
    d->deferReport = true;  // WM_SIZE and WM_MOVE follow WM_CREATE
    if (d->selfDrawn) CreateScrollBars(d);
    PlaceWidget(d, QRect(x, y, cx, cy));
    LayoutNonClient(h);
    SendMinMaxInfo(h);

    // An overlapped or popup window's hMenu is its menu bar.
    if (!child && cs.hMenu) ::SetMenu(h, cs.hMenu);
    if (!CallProc(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyTree(h);
        return false;
    }
    if (CallProc(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyTree(h);
        return false;
    }
    d = Data(h);
    if (!d) return false;
    d->deferReport = false;
    ReportGeometry(h);
    if (!IsWindow(h)) return false;
    if (!child) {
        ModalScope::HoldNewWindow(h);
        if (!IsWindow(h)) return false;
    }
    if (cs.style & WS_VISIBLE) {
        int show = SW_SHOW;
        if (cs.style & WS_MAXIMIZE) show = SW_SHOWMAXIMIZED;
        if (cs.style & WS_MINIMIZE) show = SW_SHOWMINIMIZED;
        ::ShowWindow(h, show);
    }
    return IsWindow(h);
}

void DestroyTree(HWND h) {
    WndData* d = Data(h);
    if (!d || d->destroying) return;
    // Owned windows go first, as Windows destroys them with their owner.
    for (HWND top : TopLevels()) {
        WndData* o = Data(top);
        if (o && o->owner == h) DestroyTree(top);
    }
    d = Data(h);
    if (!d || d->destroying) return;
    QRect oldRect = d->widget && d->widget->isVisible() ? WindowRectInParent(d) : QRect();
    if (d->widget) d->widget->hide();
    ExposeParent(d, oldRect, QRect());
    MarkDestroying(h);
    SendDestroy(h);
    SendNcDestroy(h, true);
}

void DestroyAllWindows() {
    for (HWND top : TopLevels()) DestroyTree(top);
}

void ForgetWindow(HWND h) {
    WindowTableData& t = Windows();
    if (t.focus == h) t.focus = nullptr;
    if (t.active == h) t.active = nullptr;
    std::erase(t.activated, h);
    if (t.capture == h) {
        t.capture = nullptr;
        if (WndData* d = Data(h); d && d->widget && QWidget::mouseGrabber() == d->widget) d->widget->releaseMouse();
    }
}

namespace {

// Each top-level window keeps the window in it that had the focus last.
void NoteFocus(HWND h) {
    if (WndData* top = Data(GetAncestor(h, GA_ROOT))) top->lastFocus = h;
}

}  // namespace

// Focus: the window that has it, kept here so that it is known at once (Qt's focus follows
// with window activation).
void FocusChangedByQt(HWND gained, HWND lost) {
    WindowTableData& t = Windows();
    if (t.settingFocus) return;
    if (gained) {
        // The toolkit's focus in a window that is not the active one comes of an activation
        // that was not taken (ActivationChangedByQt): it passes with it.
        if (IsWindow(t.active) && GetAncestor(gained, GA_ROOT) != t.active) return;
        if (t.focus == gained) return;
        HWND old = IsWindow(t.focus) ? t.focus : nullptr;
        t.focus = gained;
        NoteFocus(gained);
        if (old) CallProc(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(gained), 0);
        if (t.focus == gained) CallProc(gained, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    } else if (lost && t.focus == lost) {
        t.focus = nullptr;
        CallProc(lost, WM_KILLFOCUS, 0, 0);
    }
}

// The keyboard goes to a shown top-level window of ours at once, asked of the X server itself
// with its current time: a window manager may refuse an application's request, and the toolkit
// asks with the time of the last event it read, older than the window manager's own focus change
// that it would have to undo. Only for a window taking the keyboard back from one of ours.
void GiveKeyboardNow(QWidget* w) {
#if QT_CONFIG(xcb)
    QWindow* win = w->window()->windowHandle();
    xcb_connection_t* c = XcbConnection();
    if (!win || !win->isExposed() || !c) return;  // focus on a window not shown is an X error
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, (xcb_window_t)win->winId(), XCB_CURRENT_TIME);
    xcb_flush(c);
#else
    (void)w;
#endif
}

xcb_connection_t* XcbConnection() {
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
#else
    return nullptr;
#endif
}

// The toolkit's own activateWindow asks nothing while the window's owner has the keyboard (it
// counts an owned window active with its owner), so a box could never take it back from the
// window it stands over: the window system is asked directly.
void RequestActivation(QWidget* w) {
    QWidget* top = w->window();
    if (QWindow* win = top->windowHandle()) win->requestActivate();
    else top->activateWindow();
}

// The window system follows on the next turn of the loop (FollowActiveWindow), and its later
// report of that window sends nothing more: the focus that code gives right after a box stays
// where it put it.
void Activate(HWND top, bool restoreFocus) {
    ActivateNow(top, restoreFocus);
    FollowActiveWindow();
}

// As a box goes, the window manager passes the activation to a window of its choosing (the
// box's owner, the one it had before) on its way to the one the program activates after, and
// that window's WM_ACTIVATE would take the focus. For a moment the window system is held to the
// program's window: a report of another asks for it again, and what the window system still
// has at the moment's end is taken (unless the hold keeps the program's choice).
void HoldActivation(bool keep) {
    Windows().holdUntil.setRemainingTime(kHoldMs);
    Windows().holdKeeps = keep;
}

// The window system's reports: a user's click on another window, another program taking the
// keyboard, a toolkit box.
void ActivationChangedByQt(HWND top, bool active) {
    WindowTableData& t = Windows();
    if (active) {
        // A window a box holds (Alt+Tab to it, a click on its caption) hands the activation on to
        // the box, as Windows does: the box stays the one that hears the keys.
        if (!IsWindowEnabled(top) && ModalOpen()) {
            BringModalForward();
            return;
        }
        const bool asked = t.asked == top;
        if (asked || t.active != top) t.asked = nullptr;
        if (t.active == top) return;
        if (Holding()) {
            FollowActiveWindow();
            TakeActiveWindowAfterHold();
        } else if (asked && IsWindowVisible(t.active)) {
            FollowActiveWindow();  // asked for before the program activated another window
        } else {
            ActivateNow(top);
        }
    } else if (t.active == top && !HandleFromWidget(QApplication::activeWindow())) {
        // Between windows of ours the activation's report told it (or was held).
        t.active = nullptr;
        CallProc(top, WM_ACTIVATE, ActivateParam(top, WA_INACTIVE), 0);
    }
}

HWND CaptureWindow() { return IsWindow(Windows().capture) ? Windows().capture : nullptr; }

bool RegisterWndClass(const char* name, const WndClassInfo& info) {
    if (!name || !*name) return false;
    ClassTable& ct = Classes();
    std::lock_guard<std::mutex> guard(ct.lock);
    auto key = LowerClassName(name);
    if (ct.byName.count(key)) return false;
    ct.byName[key] = {name, info};
    return true;
}

const WndClassInfo* FindWndClass(const char* name) {
    ClassTable& ct = Classes();
    std::lock_guard<std::mutex> guard(ct.lock);
    auto it = ct.byName.find(LowerClassName(name));
    return it == ct.byName.end() ? nullptr : &it->second.second;  // entries are never removed
}

CWnd* NewPlatformObject(const char* className) {
    const WndClassInfo* cls = className ? FindWndClass(className) : nullptr;
    return cls && cls->makeObject ? cls->makeObject() : new CWnd;
}

QWidget* WidgetFromHandle(HWND hWnd) {
    WndData* d = Data(hWnd);
    return d ? d->widget.data() : nullptr;
}

HWND HandleFromWidget(const QWidget* widget) {
    WndData* d = DataOfWidget(widget);
    return d ? d->hwnd : nullptr;
}

CWnd* WndFromWidget(const QWidget* widget) {
    WndData* d = DataOfWidget(widget);
    return d ? d->wnd : nullptr;
}

void RouteInput(QWidget* inner, HWND hWnd) {
    if (!inner || !Data(hWnd)) return;
    Windows().byWidget[inner] = hWnd;
    inner->setMouseTracking(true);
    inner->installEventFilter(Router());
    QObject::connect(inner, &QObject::destroyed, Router(), [inner] { Windows().byWidget.erase(inner); });
}

void SetPlatformOwned(HWND hWnd) {
    if (WndData* d = Data(hWnd)) d->platformOwned = true;
}

void SetNonClientExtra(HWND hWnd, const QMargins& margins) {
    WndData* d = Data(hWnd);
    if (!d) return;
    d->extraNonClient = margins;
    LayoutNonClient(hWnd);
}

QString ToQString(const char* gbk) { return QString::fromStdString(GbkToUtf8(gbk ? gbk : "")); }
CString FromQString(const QString& s) { return CString(Utf8ToGbk(s.toStdString())); }

void AttachObject(HWND h, CWnd* wnd) {
    WndData* d = Data(h);
    if (!d) return;
    CWnd* old = d->wnd;
    bool oldOwned = d->platformOwned;
    d->wnd = wnd;
    d->platformOwned = false;
    wnd->m_hWnd = h;
    if (old && old != wnd) {
        old->m_hWnd = nullptr;
        if (oldOwned) delete old;
    }
}

void DetachObject(HWND h, CWnd* wnd, bool replace) {
    WndData* d = Data(h);
    wnd->m_hWnd = nullptr;
    if (!d || d->wnd != wnd) return;
    d->wnd = nullptr;
    if (replace && !d->destroying) {
        // The window lives on without a program object: one of the platform's own keeps its
        // messages going (the class procedure does the work).
        CWnd* plain = d->cls.makeObject ? d->cls.makeObject() : new CWnd;
        plain->m_hWnd = h;
        d->wnd = plain;
        d->platformOwned = true;
    }
}

}  // namespace platform::detail

using namespace platform::detail;
using platform::EnsureApplication;

// ---- Window classes ------------------------------------------------------------------------

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
    char name[96];
    snprintf(name, sizeof(name), "Afx:%x:%llx:%llx:%llx", nClassStyle,
             (unsigned long long)(uintptr_t)hCursor, (unsigned long long)(uintptr_t)hbrBackground,
             (unsigned long long)(uintptr_t)hIcon);
    WndClassInfo info;
    info.style = nClassStyle;
    info.cursor = hCursor;
    info.background = hbrBackground;
    info.icon = hIcon;
    RegisterWndClass(name, info);
    ClassTable& ct = Classes();
    std::lock_guard<std::mutex> guard(ct.lock);
    return ct.byName[LowerClassName(name)].first.c_str();  // stable: entries are never removed
}

WORD RegisterClass(const WNDCLASS* lpWndClass) {
    if (!lpWndClass || !lpWndClass->lpszClassName) return 0;
    WndClassInfo info;
    info.style = lpWndClass->style;
    info.cursor = lpWndClass->hCursor;
    info.background = lpWndClass->hbrBackground;
    info.icon = lpWndClass->hIcon;
    if (!RegisterWndClass(lpWndClass->lpszClassName, info)) return 0;
    static WORD atom = 0xC000;
    return atom++;
}

BOOL AfxRegisterClass(WNDCLASS* lpWndClass) {
    if (!lpWndClass || !lpWndClass->lpszClassName) return FALSE;
    return RegisterClass(lpWndClass) != 0 || FindWndClass(lpWndClass->lpszClassName) != nullptr;
}

BOOL GetClassInfo(HINSTANCE, LPCTSTR lpszClassName, WNDCLASS* lpWndClass) {
    const WndClassInfo* info = FindWndClass(lpszClassName);
    if (!info || !lpWndClass) return FALSE;
    *lpWndClass = WNDCLASS {};
    lpWndClass->style = info->style;
    lpWndClass->hCursor = info->cursor;
    lpWndClass->hbrBackground = info->background;
    lpWndClass->hIcon = info->icon;
    lpWndClass->lpszClassName = lpszClassName;
    return TRUE;
}

int GetClassName(HWND hWnd, LPTSTR lpClassName, int nMaxCount) {
    WndData* d = Data(hWnd);
    if (!d || !lpClassName || nMaxCount <= 0) return 0;
    CopyGbk(lpClassName, (size_t)nMaxCount, d->className);
    return (int)strlen(lpClassName);
}

// ---- Existence, destruction, visibility ----------------------------------------------------

BOOL IsWindow(HWND hWnd) { return hWnd && IsAliveAnyThread(hWnd) ? TRUE : FALSE; }

BOOL DestroyWindow(HWND hWnd) {
    if (!platform::CheckGuiThread("DestroyWindow") || !Data(hWnd)) return FALSE;
    const bool active = HasActivation(hWnd);
    DestroyTree(hWnd);
    if (active) ActivateAfterClosing(hWnd);
    return TRUE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    WndData* d = Data(hWnd);
    if (!d || !d->widget) return FALSE;
    // Showing, activating and restoring run window procedures (WM_SIZE, WM_MOVE, focus,
    // activation), which may destroy the window: the data is looked up again after each.
    auto alive = [&] { return (d = Data(hWnd)) && d->widget; };
    bool wasVisible = (d->style & WS_VISIBLE) != 0;
    bool show = nCmdShow != SW_HIDE;
    if (show != wasVisible) {
        CallProc(hWnd, WM_SHOWWINDOW, show, 0);
        if (!alive()) return wasVisible;
    }
    QRect oldRect = d->widget->isVisible() ? WindowRectInParent(d) : QRect();
    SetVisibleBit(d, show);
    if (IsTopLevel(d)) {
        // A window a box holds shows behind the box and leaves it the keyboard.
        const bool held = (d->style & WS_DISABLED) && platform::ModalOpen();
        bool activate = nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWMINNOACTIVE &&
                        nCmdShow != SW_HIDE && nCmdShow != SW_MINIMIZE && !held;
        QWidget* w = d->widget;
        w->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
        if (show) ApplyOwner(d);
        const bool closes = !show && HasActivation(hWnd);
        switch (nCmdShow) {
        case SW_HIDE: w->hide(); break;
        case SW_SHOWMAXIMIZED:
            // Without a window manager (a virtual display) the maximised state alone moves
            // nothing: the window takes the work area itself.
            if (!w->isMaximized() && w->screen()) w->setGeometry(w->screen()->availableGeometry());
            if (alive()) d->widget->showMaximized();
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE: w->showMinimized(); break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOWDEFAULT: w->showNormal(); break;
        default: w->show(); break;
        }
        if (closes) ActivateAfterClosing(hWnd);  // it passes on, as on Windows
        if (!show && wasVisible) WaitedWindowClosed(hWnd);
        if (!alive()) return wasVisible;
        if (show && activate) {
            RaiseTopLevel(hWnd);
            Raise(d->widget);
            RaiseOwnedWindows(hWnd);
            // A window shown to the user has the keyboard: the window manager's late report of
            // another (the one it passed the keyboard to as a window of ours closed) is not taken.
            if (!wasVisible) HoldActivation(true);
            Activate(hWnd);
            if (!alive()) return wasVisible;
        } else if (show && held) {
            BringModalForward();
            if (!alive()) return wasVisible;
        }
    } else {
        d->widget->setVisible(show);
        if (!alive()) return wasVisible;
        if (!show) ExposeParent(d, oldRect, QRect());
    }
    if (show && !wasVisible) InvalidateClient(d, QRegion(ClientRectOf(d)), true);
    ReportGeometry(hWnd);
    return wasVisible;
}

BOOL IsWindowVisible(HWND hWnd) {
    WndData* d = Data(hWnd);
    return d && d->widget && d->widget->isVisible();
}

BOOL IsIconic(HWND hWnd) {
    WndData* d = Data(hWnd);
    return d && IsTopLevel(d) && d->widget && (d->widget->windowState() & Qt::WindowMinimized);
}

BOOL IsZoomed(HWND hWnd) {
    WndData* d = Data(hWnd);
    return d && IsTopLevel(d) && d->widget && (d->widget->windowState() & Qt::WindowMaximized);
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    WndData* d = Data(hWnd);
    if (!d) return FALSE;
    bool wasDisabled = (d->style & WS_DISABLED) != 0;
    if (wasDisabled == !bEnable) return wasDisabled;
    if (bEnable) d->style &= ~WS_DISABLED;
    else d->style |= WS_DISABLED;
    if (d->widget) d->widget->setEnabled(bEnable != 0);
    if (!bEnable && Windows().capture == hWnd) ReleaseCapture();
    CallProc(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hWnd) {
    WndData* d = Data(hWnd);
    return d && !(d->style & WS_DISABLED);
}

// ---- Text ----------------------------------------------------------------------------------

BOOL SetWindowText(HWND hWnd, LPCTSTR lpString) {
    if (!IsWindow(hWnd)) return FALSE;
    return (BOOL)SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : ""));
}

int GetWindowText(HWND hWnd, LPTSTR lpString, int nMaxCount) {
    if (!lpString || nMaxCount <= 0) return 0;
    lpString[0] = 0;
    if (!IsWindow(hWnd)) return 0;
    return (int)SendMessage(hWnd, WM_GETTEXT, (WPARAM)nMaxCount, reinterpret_cast<LPARAM>(lpString));
}

int GetWindowTextLength(HWND hWnd) {
    if (!IsWindow(hWnd)) return 0;
    return (int)SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0);
}

// ---- Parents, owners, siblings -------------------------------------------------------------

HWND GetParent(HWND hWnd) {
    WndData* d = Data(hWnd);
    if (!d) return nullptr;
    if (d->parent) return d->parent;
    return (d->style & WS_POPUP) ? d->owner : nullptr;
}

HWND SetParent(HWND hWndChild, HWND hWndNewParent) {
    WndData* d = Data(hWndChild);
    if (!d || !d->widget) return nullptr;
    if (hWndNewParent == kDesktop) hWndNewParent = nullptr;
    WndData* np = hWndNewParent ? Data(hWndNewParent) : nullptr;
    if (hWndNewParent && (!np || hWndNewParent == hWndChild || IsChild(hWndChild, hWndNewParent))) return nullptr;
    HWND old = d->parent ? d->parent : kDesktop;
    QWidget* w = d->widget;
    QWidget* newParentWidget = np ? np->widget.data() : nullptr;
    QRect r = WindowRectInParent(d);
    bool visible = !w->isHidden();
    QRect oldVisibleRect = w->isVisible() ? r : QRect();
    ExposeParent(d, oldVisibleRect, QRect());
    // The table first: moving the widget can run window procedures (focus leaves it), which
    // then see the new parent; the data is looked up again after each Qt call.
    bool wasTop = !d->parent;
    d->parent = hWndNewParent;
    if (np) {
        d->owner = nullptr;
        if (wasTop) Windows().zorder.erase(std::remove(Windows().zorder.begin(), Windows().zorder.end(), hWndChild), Windows().zorder.end());
        w->setParent(newParentWidget, Qt::Widget);
    } else {
        if (!wasTop) Windows().zorder.insert(Windows().zorder.begin(), hWndChild);
        w->setParent(nullptr, TopLevelFlags(d->style, d->exStyle, d->owner != nullptr));
    }
    if (!(d = Data(hWndChild)) || d->widget != w) return old;
    PlaceWidget(d, r);
    if (!(d = Data(hWndChild)) || d->widget != w) return old;
    w->setVisible(visible);
    if (!(d = Data(hWndChild)) || d->widget != w) return old;
    if (w->isVisible()) InvalidateClient(d, QRegion(ClientRectOf(d)), true);
    return old;
}

HWND GetDesktopWindow() { return kDesktop; }

HWND GetWindow(HWND hWnd, UINT uCmd) {
    if (hWnd == kDesktop) {
        auto tops = TopLevels();
        return uCmd == GW_CHILD && !tops.empty() ? tops.front() : nullptr;
    }
    WndData* d = Data(hWnd);
    if (!d) return nullptr;
    if (uCmd == GW_CHILD) {
        auto kids = Children(hWnd);
        return kids.empty() ? nullptr : kids.front();
    }
    if (uCmd == GW_OWNER) return d->owner;
    std::vector<HWND> sibs = d->parent ? Children(d->parent) : TopLevels();
    auto it = std::find(sibs.begin(), sibs.end(), hWnd);
    if (it == sibs.end()) return nullptr;
    switch (uCmd) {
    case GW_HWNDFIRST: return sibs.front();
    case GW_HWNDLAST: return sibs.back();
    case GW_HWNDNEXT: return it + 1 == sibs.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == sibs.begin() ? nullptr : *(it - 1);
    default: return nullptr;
    }
}

HWND GetTopWindow(HWND hWnd) { return GetWindow(hWnd ? hWnd : kDesktop, GW_CHILD); }
HWND GetNextWindow(HWND hWnd, UINT wCmd) { return GetWindow(hWnd, wCmd); }

HWND GetAncestor(HWND hWnd, UINT gaFlags) {
    WndData* d = Data(hWnd);
    if (!d) return nullptr;
    switch (gaFlags) {
    case GA_PARENT: return d->parent ? d->parent : kDesktop;
    case GA_ROOT:
        while (d->parent) {
            hWnd = d->parent;
            d = Data(hWnd);
            if (!d) return nullptr;
        }
        return hWnd;
    case GA_ROOTOWNER:
        for (HWND p = GetParent(hWnd); p; p = GetParent(p)) hWnd = p;
        return hWnd;
    default: return nullptr;
    }
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
    WndData* d = Data(hWnd);
    while (d && d->parent) {
        if (d->parent == hWndParent) return TRUE;
        d = Data(d->parent);
    }
    return FALSE;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    for (HWND c : Children(hDlg)) {
        WndData* d = Data(c);
        if (d && d->id == (UINT)nIDDlgItem) return c;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
    WndData* d = Data(hWnd);
    return d ? (int)d->id : 0;
}

static bool Matches(HWND h, LPCTSTR cls, LPCTSTR title) {
    WndData* d = Data(h);
    if (!d) return false;
    if (cls && *cls && d->className.CompareNoCase(cls) != 0) return false;
    if (title) {
        if (WindowTextOf(h).CompareNoCase(title) != 0) return false;
    }
    return true;
}

HWND FindWindow(LPCTSTR lpClassName, LPCTSTR lpWindowName) {
    for (HWND h : TopLevels()) {
        if (Matches(h, lpClassName, lpWindowName)) return h;
    }
    return nullptr;
}

HWND FindWindowEx(HWND hWndParent, HWND hWndChildAfter, LPCTSTR lpszClass, LPCTSTR lpszWindow) {
    std::vector<HWND> list = hWndParent && hWndParent != kDesktop ? Children(hWndParent) : TopLevels();
    auto it = list.begin();
    if (hWndChildAfter) {
        it = std::find(list.begin(), list.end(), hWndChildAfter);
        if (it == list.end()) return nullptr;
        ++it;
    }
    for (; it != list.end(); ++it) {
        if (Matches(*it, lpszClass, lpszWindow)) return *it;
    }
    return nullptr;
}

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    for (HWND h : TopLevels()) {
        if (IsWindow(h) && !lpEnumFunc(h, lParam)) return FALSE;
    }
    return TRUE;
}

static bool EnumDescendants(HWND parent, WNDENUMPROC f, LPARAM lParam) {
    for (HWND c : Children(parent)) {
        if (!IsWindow(c)) continue;
        if (!f(c, lParam)) return false;
        if (!EnumDescendants(c, f, lParam)) return false;
    }
    return true;
}

BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    return EnumDescendants(hWndParent, lpEnumFunc, lParam) ? TRUE : FALSE;
}

HWND WindowFromPoint(POINT point) {
    EnsureApplication();
    for (QWidget* w = QApplication::widgetAt(QPoint(point.x, point.y)); w; w = w->parentWidget()) {
        if (HWND h = HandleFromWidget(w)) return h;
    }
    return nullptr;
}

// ---- Geometry ------------------------------------------------------------------------------

static QRect ScreenRect() {
    EnsureApplication();
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
    if (!lpRect) return FALSE;
    if (hWnd == kDesktop) {
        QRect s = ScreenRect();
        *lpRect = RECT{0, 0, s.width(), s.height()};
        return TRUE;
    }
    WndData* d = Data(hWnd);
    if (!d) return FALSE;
    *lpRect = ToRect(ClientRectOf(d));
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
    if (!lpRect) return FALSE;
    if (hWnd == kDesktop) {
        *lpRect = ToRect(ScreenRect());
        return TRUE;
    }
    WndData* d = Data(hWnd);
    if (!d || !d->widget) return FALSE;
    QWidget* w = d->widget;
    if (IsTopLevel(d)) *lpRect = ToRect(w->frameGeometry());
    else *lpRect = ToRect(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    if (!lpPoint) return FALSE;
    if (hWnd == kDesktop) return TRUE;
    WndData* d = Data(hWnd);
    if (!d || !d->widget) return FALSE;
    QPoint p = d->widget->mapToGlobal(ClientOrigin(d) + QPoint(lpPoint->x, lpPoint->y));
    *lpPoint = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    if (!lpPoint) return FALSE;
    if (hWnd == kDesktop) return TRUE;
    WndData* d = Data(hWnd);
    if (!d || !d->widget) return FALSE;
    QPoint p = d->widget->mapFromGlobal(QPoint(lpPoint->x, lpPoint->y)) - ClientOrigin(d);
    *lpPoint = POINT{p.x(), p.y()};
    return TRUE;
}

int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
    POINT origin {0, 0};
    if (hWndFrom) ClientToScreen(hWndFrom, &origin);
    POINT target {0, 0};
    if (hWndTo) ClientToScreen(hWndTo, &target);
    int dx = origin.x - target.x, dy = origin.y - target.y;
    for (UINT i = 0; i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    return MAKELONG(dx, dy);
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags) {
    WndData* d = Data(hWnd);
    if (!d || !d->widget) return FALSE;
    // Every Qt call below that moves, shows or restacks the widget can run a window procedure
    // (WM_SIZE, WM_MOVE, focus), which may destroy the window: the data is looked up again.
    auto alive = [&] { return (d = Data(hWnd)) && d->widget; };
    QRect cur = WindowRectInParent(d);
    WINDOWPOS wp {hWnd, hWndInsertAfter, x, y, cx, cy, uFlags};
    if (uFlags & SWP_NOMOVE) {
        wp.x = cur.x();
        wp.y = cur.y();
    }
    if (uFlags & SWP_NOSIZE) {
        wp.cx = cur.width();
        wp.cy = cur.height();
    }
    if (!(uFlags & SWP_NOSENDCHANGING)) {
        CallProc(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!alive()) return FALSE;
    }
    if (IsTopLevel(d) && !(wp.flags & SWP_NOSIZE)) {
        if (!d->minTrack.isEmpty()) {
            wp.cx = std::max(wp.cx, d->minTrack.width());
            wp.cy = std::max(wp.cy, d->minTrack.height());
        }
        if (!d->maxTrack.isEmpty()) {
            wp.cx = std::min(wp.cx, d->maxTrack.width());
            wp.cy = std::min(wp.cy, d->maxTrack.height());
        }
    }
    QRect target(wp.x, wp.y, std::max(0, wp.cx), std::max(0, wp.cy));
    bool wasVisible = d->widget->isVisible();
    if (target != cur) {
        d->deferReport = true;  // WM_SIZE and WM_MOVE come from WM_WINDOWPOSCHANGED
        PlaceWidget(d, target);
        if (!alive()) return FALSE;
        LayoutNonClient(hWnd);
        if (!alive()) return FALSE;
        d->deferReport = false;
        if (wasVisible) ExposeParent(d, cur, WindowRectInParent(d));
    }
    if (wp.flags & SWP_FRAMECHANGED) {
        d->deferReport = true;
        LayoutNonClient(hWnd);
        if (!alive()) return FALSE;
        d->deferReport = false;
        d->widget->update();
    }
    if (!(wp.flags & SWP_NOZORDER)) {
        HWND after = wp.hwndInsertAfter;
        QWidget* w = d->widget;
        if (after == HWND_TOP || after == HWND_TOPMOST) {
            Raise(w);
            if (IsTopLevel(d)) {
                RaiseTopLevel(hWnd);
                RaiseOwnedWindows(hWnd);
            }
        } else if (after == HWND_BOTTOM) {
            w->lower();
            if (IsTopLevel(d)) LowerTopLevel(hWnd);
        } else if (WndData* a = Data(after); a && a->widget && a->parent == d->parent) {
            if (a->widget->parentWidget() == w->parentWidget()) w->stackUnder(a->widget);
        }
        if (!alive()) return FALSE;
        if (IsTopLevel(d) && (after == HWND_TOPMOST || after == HWND_NOTOPMOST)) {
            bool top = after == HWND_TOPMOST;
            if (top) d->exStyle |= WS_EX_TOPMOST;
            else d->exStyle &= ~WS_EX_TOPMOST;
            bool vis = d->widget->isVisible();
            d->widget->setWindowFlag(Qt::WindowStaysOnTopHint, top);
            if (vis && alive()) d->widget->show();
            if (!alive()) return FALSE;
        }
    }
    if (wp.flags & SWP_SHOWWINDOW) {
        SetVisibleBit(d, true);
        if (!d->widget->isVisible()) {
            ApplyOwner(d);
            d->widget->show();
            if (!alive()) return FALSE;
            InvalidateClient(d, QRegion(ClientRectOf(d)), true);
        }
    } else if (wp.flags & SWP_HIDEWINDOW) {
        SetVisibleBit(d, false);
        QRect r = d->widget->isVisible() ? WindowRectInParent(d) : QRect();
        d->widget->hide();
        if (!alive()) return FALSE;
        ExposeParent(d, r, QRect());
    }
    CallProc(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    return TRUE;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    return SetWindowPos(hWnd, nullptr, x, y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

// ---- Window longs and styles ---------------------------------------------------------------

// Enabling, showing and relayouting can run window procedures (focus, WM_SIZE): the data is
// looked up again after each.
static void ApplyStyle(HWND h, DWORD oldStyle, DWORD oldEx) {
    WndData* d = Data(h);
    if (!d) return;
    DWORD changed = oldStyle ^ d->style;
    DWORD changedEx = oldEx ^ d->exStyle;
    if ((changed & WS_DISABLED) && d->widget) {
        d->widget->setEnabled(!(d->style & WS_DISABLED));
        if (!(d = Data(h))) return;
    }
    if ((changed & WS_VISIBLE) && d->widget) {
        bool show = d->style & WS_VISIBLE;
        QRect r = d->widget->isVisible() ? WindowRectInParent(d) : QRect();
        d->widget->setVisible(show);
        if (!(d = Data(h))) return;
        if (!show) ExposeParent(d, r, QRect());
        else InvalidateClient(d, QRegion(ClientRectOf(d)), true);
    }
    if ((changed & (WS_HSCROLL | WS_VSCROLL | WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) ||
        (changedEx & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME))) {
        if (d->selfDrawn) {
            CreateScrollBars(d);
            LayoutNonClient(h);
            if ((d = Data(h)) && d->widget) d->widget->update();
        }
    }
}

LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex) {
    WndData* d = Data(hWnd);
    if (!d) return 0;
    switch (nIndex) {
    case GWL_STYLE: return (LONG)d->style;
    case GWL_EXSTYLE: return (LONG)d->exStyle;
    case GWL_ID: return (LONG)d->id;
    case GWL_USERDATA: return d->userData;
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(d->parent ? d->parent : d->owner);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(AfxGetInstanceHandle());
    default: return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    WndData* d = Data(hWnd);
    if (!d) return 0;
    LONG_PTR old = GetWindowLongPtr(hWnd, nIndex);
    switch (nIndex) {
    case GWL_STYLE: {
        DWORD oldStyle = d->style;
        d->style = (DWORD)dwNewLong;
        ApplyStyle(hWnd, oldStyle, d->exStyle);
        break;
    }
    case GWL_EXSTYLE: {
        DWORD oldEx = d->exStyle;
        d->exStyle = (DWORD)dwNewLong;
        ApplyStyle(hWnd, d->style, oldEx);
        break;
    }
    case GWL_ID: d->id = (UINT)dwNewLong; break;
    case GWL_USERDATA: d->userData = dwNewLong; break;
    case GWL_HWNDPARENT:
        if (!d->parent) d->owner = reinterpret_cast<HWND>(dwNewLong);
        break;
    default: return 0;
    }
    return old;
}

LONG GetWindowLong(HWND hWnd, int nIndex) { return (LONG)GetWindowLongPtr(hWnd, nIndex); }
LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong) {
    LONG_PTR v = (nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE) ? (LONG_PTR)(DWORD)dwNewLong : dwNewLong;
    return (LONG)SetWindowLongPtr(hWnd, nIndex, v);
}

// ---- Focus, capture, activation ------------------------------------------------------------

HWND SetFocus(HWND hWnd) {
    WindowTableData& t = Windows();
    if (hWnd && !Data(hWnd)) return nullptr;
    // The focus in another top-level window activates that window first, as on Windows; what
    // its WM_ACTIVATE does with the focus comes before the focus asked for here.
    if (HWND root = hWnd ? GetAncestor(hWnd, GA_ROOT) : nullptr;
        root && root != GetActiveWindow() && IsWindowVisible(root) && IsWindowEnabled(root)) {
        Activate(root, false);
        if (!Data(hWnd)) return nullptr;
    }
    HWND old = IsWindow(t.focus) ? t.focus : nullptr;
    if (hWnd) NoteFocus(hWnd);
    if (hWnd == old) {
        if (WndData* d = Data(hWnd)) QtFocus(d->widget);
        return old;
    }
    t.focus = hWnd;
    if (old) CallProc(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    if (hWnd) {
        if (t.focus == hWnd) CallProc(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
        if (WndData* d = Data(hWnd)) QtFocus(d->widget);
    } else if (WndData* od = Data(old); od && od->widget) {
        t.settingFocus = true;
        od->widget->clearFocus();
        t.settingFocus = false;
    }
    return old;
}

HWND GetFocus() { return IsWindow(Windows().focus) ? Windows().focus : nullptr; }

void platform::SetFocusWhenActivated(HWND hWnd) {
    HWND root = GetAncestor(hWnd, GA_ROOT);
    if (!root || root == GetActiveWindow()) {
        SetFocus(hWnd);
        return;
    }
    NoteFocus(hWnd);
}

HWND SetCapture(HWND hWnd) {
    WindowTableData& t = Windows();
    HWND old = IsWindow(t.capture) ? t.capture : nullptr;
    WndData* d = Data(hWnd);
    if (!d) return old;
    t.capture = hWnd;
    if (d->widget && d->widget->isVisible() && RealWindowSystem()) d->widget->grabMouse();
    if (old && old != hWnd) CallProc(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    return old;
}

BOOL ReleaseCapture() {
    WindowTableData& t = Windows();
    HWND old = IsWindow(t.capture) ? t.capture : nullptr;
    t.capture = nullptr;
    if (WndData* d = Data(old); d && d->widget && QWidget::mouseGrabber() == d->widget) d->widget->releaseMouse();
    if (old) CallProc(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return CaptureWindow(); }

HWND GetActiveWindow() {
    EnsureApplication();
    return IsWindow(Windows().active) ? Windows().active : nullptr;
}

HWND SetActiveWindow(HWND hWnd) {
    HWND old = GetActiveWindow();
    HWND root = GetAncestor(hWnd, GA_ROOT);
    WndData* d = Data(root);
    if (!d || !d->widget) return nullptr;
    RaiseTopLevel(root);
    RaiseOwnedWindows(root);
    Activate(root);
    return old;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

BOOL SetForegroundWindow(HWND hWnd) {
    HWND root = GetAncestor(hWnd, GA_ROOT);
    WndData* d = Data(root);
    if (!d || !d->widget) return FALSE;
    RaiseTopLevel(root);
    Raise(d->widget);
    RaiseOwnedWindows(root);
    Activate(root);
    return TRUE;
}

BOOL BringWindowToTop(HWND hWnd) {
    WndData* d = Data(hWnd);
    if (!d || !d->widget) return FALSE;
    Raise(d->widget);
    if (IsTopLevel(d)) {
        RaiseTopLevel(hWnd);
        RaiseOwnedWindows(hWnd);
        Activate(hWnd);
    }
    return TRUE;
}

BOOL FlashWindow(HWND hWnd, BOOL bInvert) {
    WndData* d = Data(GetAncestor(hWnd, GA_ROOT));
    if (!d || !d->widget) return FALSE;
    if (bInvert) QApplication::alert(d->widget);
    return d->widget->isActiveWindow();
}

BOOL GetCursorPos(LPPOINT lpPoint) {
    if (!lpPoint) return FALSE;
    EnsureApplication();
    QPoint p = QCursor::pos();
    RememberedCursorPos(&p);
    *lpPoint = POINT{p.x(), p.y()};
    return TRUE;
}

// ---- The screen and the system's settings --------------------------------------------------

int GetSystemMetrics(int nIndex) {
    EnsureApplication();
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect full = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    QRect avail = screen ? screen->availableGeometry() : full;
    QRect virt = screen ? screen->virtualGeometry() : full;
    int caption = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    switch (nIndex) {
    case SM_CXSCREEN: return full.width();
    case SM_CYSCREEN: return full.height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return ScrollBarExtent();
    case SM_CYCAPTION: return caption;
    case SM_CYSMCAPTION: return caption - 4;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return caption - 3;
    case SM_CXSIZE:
    case SM_CYSIZE: return caption - 2;
    case SM_CXFULLSCREEN: return avail.width();
    case SM_CYFULLSCREEN: return avail.height() - caption;
    case SM_CXMAXIMIZED: return avail.width() + 8;
    case SM_CYMAXIMIZED: return avail.height() + 8;
    case SM_CXMIN: return 136;
    case SM_CYMIN: return 39;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG:
    case SM_CYDRAG: return QApplication::startDragDistance();
    case SM_CMOUSEBUTTONS: return 3;
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_SWAPBUTTON: return 0;
    case SM_XVIRTUALSCREEN: return virt.left();
    case SM_YVIRTUALSCREEN: return virt.top();
    case SM_CXVIRTUALSCREEN: return virt.width();
    case SM_CYVIRTUALSCREEN: return virt.height();
    case SM_CMONITORS: return (int)QGuiApplication::screens().size();
    default: return 0;
    }
}

BOOL SystemParametersInfo(UINT uiAction, UINT, PVOID pvParam, UINT) {
    EnsureApplication();
    switch (uiAction) {
    case SPI_GETWORKAREA: {
        QScreen* screen = QGuiApplication::primaryScreen();
        QRect a = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        *static_cast<RECT*>(pvParam) = ToRect(a);
        return TRUE;
    }
    case SPI_GETWHEELSCROLLLINES: *static_cast<UINT*>(pvParam) = (UINT)QApplication::wheelScrollLines(); return TRUE;
    default: return FALSE;
    }
}
