// Messages: the window procedure call, SendMessage and PostMessage across threads, registered
// messages, timers, pre-translation and the PeekMessage-style pump. Posted messages ride on
// the Qt event queue (FIFO, any thread); cross-thread SendMessage waits for the GUI thread.
#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimerEvent>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/afx/App.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/wm/detail/WndData.h"

namespace platform::detail {
namespace {

const QEvent::Type kPostedMessage = QEvent::Type(QEvent::User + 1001);
const QEvent::Type kSendRequest = QEvent::Type(QEvent::User + 1002);
const QEvent::Type kInvoke = QEvent::Type(QEvent::User + 1003);
const QEvent::Type kWake = QEvent::Type(QEvent::User + 1004);

std::atomic<int> g_pendingPosted { 0 };
std::atomic<bool> g_quit { false };
std::atomic<int> g_quitCode { 0 };
int g_callbackDepth = 0;

struct MsgFrame {
    MSG msg;
    MsgFrame* prev;
};
thread_local MsgFrame* g_frame = nullptr;

struct PostedMessageEvent : QEvent {
    explicit PostedMessageEvent(const MSG& m) : QEvent(kPostedMessage), msg(m) {}
    ~PostedMessageEvent() override { --g_pendingPosted; }
    MSG msg;
};

// A SendMessage from another thread: the sender waits on this until the GUI thread answered
// (or dropped the request when the application went away).
struct SendState {
    std::mutex lock;
    std::condition_variable done;
    bool finished { false };
    LRESULT result { 0 };
    void Finish(LRESULT r) {
        std::lock_guard<std::mutex> guard(lock);
        if (finished) return;
        result = r;
        finished = true;
        done.notify_all();
    }
};

struct SendRequestEvent : QEvent {
    SendRequestEvent(std::shared_ptr<SendState> s, const MSG& m) : QEvent(kSendRequest), state(std::move(s)), msg(m) {}
    ~SendRequestEvent() override { state->Finish(0); }
    std::shared_ptr<SendState> state;
    MSG msg;
};

struct InvokeEvent : QEvent {
    explicit InvokeEvent(std::function<void()> f) : QEvent(kInvoke), fn(std::move(f)) {}
    std::function<void()> fn;
};

struct TimerEntry {
    HWND hwnd;
    UINT_PTR id;
    TIMERPROC proc;
};

class RouterObject : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override {
        return o->isWidgetType() && HandleWidgetEvent(static_cast<QWidget*>(o), e);
    }
    std::unordered_map<int, TimerEntry> timers;  // by Qt timer id
    UINT_PTR nextThreadTimer { 0x7FFF0000 };

protected:
    void customEvent(QEvent* e) override {
        InQtCallback inCallback;
        if (e->type() == kPostedMessage) {
            const MSG& m = static_cast<PostedMessageEvent*>(e)->msg;
            if (m.hwnd && !Data(m.hwnd)) return;  // the window went away meanwhile
            Deliver(m);
        } else if (e->type() == kSendRequest) {
            auto* s = static_cast<SendRequestEvent*>(e);
            LRESULT r = 0;
            if (Data(s->msg.hwnd)) {
                InputScope none(nullptr);
                r = CallProcMsg(s->msg);
            }
            s->state->Finish(r);
        } else if (e->type() == kInvoke) {
            static_cast<InvokeEvent*>(e)->fn();
        }
    }

    void timerEvent(QTimerEvent* e) override {
        auto it = timers.find(e->timerId());
        if (it == timers.end()) {
            killTimer(e->timerId());
            return;
        }
        TimerEntry t = it->second;
        if (t.hwnd && !Data(t.hwnd)) {
            killTimer(e->timerId());
            timers.erase(it);
            return;
        }
        InQtCallback inCallback;
        MSG m {t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), GetTickCount(), LastMousePos()};
        Deliver(m);
    }
};

RouterObject* g_router = nullptr;
std::once_flag g_routerOnce;

RouterObject* R() {
    EnsureRouter();
    return g_router;
}

void Wake() {
    if (RouterObject* r = R()) QCoreApplication::postEvent(r, new QEvent(kWake));
}

std::string LowerAscii(const char* s) {
    std::string r(s);
    for (char& c : r) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return r;
}

}  // namespace

InQtCallback::InQtCallback() { ++g_callbackDepth; }
InQtCallback::~InQtCallback() { --g_callbackDepth; }
bool InQtCallback::Active() { return g_callbackDepth > 0; }

void EnsureRouter() {
    if (!QCoreApplication::instance()) return;
    std::call_once(g_routerOnce, [] {
        auto* r = new RouterObject;
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
            r->moveToThread(QCoreApplication::instance()->thread());
        }
        g_router = r;
    });
}

QObject* Router() { return R(); }

LRESULT CallProcMsg(const MSG& msg) {
    WndData* d = Data(msg.hwnd);
    if (!d || !d->wnd) return 0;
    MsgFrame frame {msg, g_frame};
    g_frame = &frame;
    LRESULT r = d->wnd->WindowProc(msg.message, msg.wParam, msg.lParam);
    g_frame = frame.prev;
    return r;
}

LRESULT CallProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallProcMsg(MSG {hWnd, message, wParam, lParam, GetTickCount(), LastMousePos()});
}

const MSG* CurrentMessage() { return g_frame ? &g_frame->msg : nullptr; }

bool PreTranslate(MSG* msg) {
    if (CWinApp* app = AfxGetApp()) return app->PreTranslateMessage(msg) != FALSE;
    return msg->hwnd && CWnd::WalkPreTranslateTree(nullptr, msg);
}

void Deliver(const MSG& msg) {
    InQtCallback inCallback;
    MSG m = msg;
    if (!PreTranslate(&m)) DispatchMessage(&m);
}

void RunOnGuiThread(std::function<void()> fn) {
    if (IsGuiThread()) {
        fn();
        return;
    }
    if (RouterObject* r = R()) QCoreApplication::postEvent(r, new InvokeEvent(std::move(fn)));
}

void KillWindowTimers(HWND hWnd) {
    RouterObject* r = g_router;
    if (!r) return;
    for (auto it = r->timers.begin(); it != r->timers.end();) {
        if (it->second.hwnd == hWnd) {
            r->killTimer(it->first);
            it = r->timers.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform::detail

using namespace platform::detail;

namespace platform {

bool QuitPending(int* exitCode) {
    if (exitCode) *exitCode = g_quitCode;
    return g_quit;
}

void ClearQuit() { g_quit = false; }

}  // namespace platform

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(hWnd)) return 0;
    if (platform::IsGuiThread()) {
        InputScope none(nullptr);  // a message sent from a handler is not the user's input
        return CallProc(hWnd, message, wParam, lParam);
    }
    RouterObject* r = R();
    if (!r) return 0;
    auto state = std::make_shared<SendState>();
    QCoreApplication::postEvent(r, new SendRequestEvent(state, MSG {hWnd, message, wParam, lParam, GetTickCount(), {0, 0}}));
    std::unique_lock<std::mutex> lock(state->lock);
    state->done.wait(lock, [&] { return state->finished; });
    return state->result;
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hWnd && !IsWindow(hWnd)) return FALSE;
    RouterObject* r = R();
    if (!r) return FALSE;
    ++g_pendingPosted;
    QCoreApplication::postEvent(r, new PostedMessageEvent(MSG {hWnd, message, wParam, lParam, GetTickCount(), {0, 0}}));
    return TRUE;
}

void PostQuitMessage(int nExitCode) {
    g_quitCode = nExitCode;
    g_quit = true;
    Wake();
}

UINT RegisterWindowMessage(LPCTSTR lpString) {
    if (!lpString || !*lpString) return 0;
    static std::mutex lock;
    static std::map<std::string, UINT> ids;  // names compare without case, as Windows does
    static UINT next = 0xC000;
    std::lock_guard<std::mutex> guard(lock);
    auto key = LowerAscii(lpString);
    auto it = ids.find(key);
    if (it != ids.end()) return it->second;
    if (next > 0xFFFF) return 0;
    ids[key] = next;
    return next++;
}

LRESULT DispatchMessage(const MSG* lpMsg) {
    if (!lpMsg) return 0;
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
        proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
        return 0;
    }
    if (!lpMsg->hwnd) return 0;
    InputScope scope(lpMsg);
    return CallProcMsg(*lpMsg);
}

BOOL TranslateMessage(const MSG* lpMsg) { return lpMsg && RequestCharacters(lpMsg) ? TRUE : FALSE; }

BOOL PeekMessage(MSG* lpMsg, HWND, UINT, UINT, UINT wRemoveMsg) {
    platform::EnsureApplication();
    auto quit = [&] {
        if (!g_quit) return false;
        if (lpMsg) *lpMsg = MSG {nullptr, WM_QUIT, (WPARAM)g_quitCode.load(), 0, GetTickCount(), {0, 0}};
        if (wRemoveMsg & PM_REMOVE) g_quit = false;
        return true;
    };
    if (quit()) return TRUE;
    if (!(wRemoveMsg & PM_REMOVE)) {
        if (g_pendingPosted <= 0) return FALSE;
        if (lpMsg) *lpMsg = MSG {nullptr, WM_NULL, 0, 0, GetTickCount(), {0, 0}};
        return TRUE;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return quit() ? TRUE : FALSE;
}

BOOL AfxPumpMessage() {
    if (g_quit) return FALSE;
    platform::EnsureApplication();
    EnsureRouter();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return g_quit ? FALSE : TRUE;
}

DWORD GetMessagePos() {
    const MSG* m = CurrentMessage();
    POINT p = m ? m->pt : LastMousePos();
    return (DWORD)MAKELONG(p.x, p.y);
}

LONG GetMessageTime() {
    const MSG* m = CurrentMessage();
    return (LONG)(m ? m->time : GetTickCount());
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    if (!platform::IsGuiThread()) return 0;
    if (hWnd && !Data(hWnd)) return 0;
    if (!hWnd && !lpTimerFunc) return 0;
    RouterObject* r = R();
    if (!r) return 0;
    if (!hWnd) {
        bool known = false;
        for (auto& [qid, t] : r->timers) known |= !t.hwnd && t.id == nIDEvent;
        if (!known) nIDEvent = r->nextThreadTimer++;
    }
    KillTimer(hWnd, nIDEvent);
    int qid = r->startTimer(std::max<UINT>(uElapse, 10), Qt::CoarseTimer);
    if (!qid) return 0;
    r->timers[qid] = TimerEntry {hWnd, nIDEvent, lpTimerFunc};
    return nIDEvent ? nIDEvent : 1;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    RouterObject* r = g_router;
    if (!r || !platform::IsGuiThread()) return FALSE;
    for (auto it = r->timers.begin(); it != r->timers.end(); ++it) {
        if (it->second.hwnd == hWnd && it->second.id == uIDEvent) {
            r->killTimer(it->first);
            r->timers.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}
