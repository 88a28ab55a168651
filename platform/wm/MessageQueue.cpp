// Messages: the window procedure call, SendMessage and PostMessage across threads, registered
// messages, timers, pre-translation and PeekMessage. Posted messages wait in a queue of our
// own (FIFO, any thread) with a Qt event to wake the GUI thread for each; a cross-thread
// SendMessage waits for the GUI thread, which handles it before any posted message.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimerEvent>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Sync.h"
#include "platform/core/detail/CurrentThread.h"
#include "platform/wm/WinThread.h"
#include "platform/wm/detail/WndData.h"

namespace platform::detail {
namespace {

// Qt events only wake the GUI thread; what they stand for waits in the queues below, under
// one lock, so that a message posted from a worker is handed over with the data it points to.
const QEvent::Type kPostedWake = QEvent::Type(QEvent::User + 1001);
const QEvent::Type kSentWake = QEvent::Type(QEvent::User + 1002);
const QEvent::Type kInvokeWake = QEvent::Type(QEvent::User + 1003);
const QEvent::Type kWake = QEvent::Type(QEvent::User + 1004);

std::atomic<bool> g_quit { false };
std::atomic<int> g_quitCode { 0 };
int g_callbackDepth = 0;

struct MsgFrame {
    MSG msg;
    MsgFrame* prev;
};
[[gnu::tls_model("initial-exec")]] thread_local MsgFrame* g_frame = nullptr;  // every call of a window procedure

// A SendMessage from another thread: the sender waits on this until the GUI thread answered
// (or dropped the request when the application went away).
struct SendState {
    explicit SendState(const MSG& m) : msg(m) {}
    const MSG msg;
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

struct Queues {
    std::mutex lock;
    std::deque<MSG> posted;                          // FIFO, any thread
    std::deque<std::shared_ptr<SendState>> sent;     // handled before any posted message
    std::deque<std::function<void()>> invokes;       // RunOnGuiThread from other threads
    int postedWakes { 0 };                           // wake events on their way for `posted`
};

Queues& Q() {
    static Queues* queues = new Queues;  // outlives static destruction: workers may post late
    return *queues;
}

// The wake of a cross-thread send; when the application goes away with it still queued, the
// sender gets 0 instead of waiting for ever.
struct SentWakeEvent : QEvent {
    explicit SentWakeEvent(std::shared_ptr<SendState> s) : QEvent(kSentWake), state(std::move(s)) {}
    ~SentWakeEvent() override { state->Finish(0); }
    std::shared_ptr<SendState> state;
};

// A PeekMessage in progress keeps posted messages for its caller while it lets Qt handle
// input, paints and timers; a loop that pumps inside one of those handlers (a modal dialog)
// dispatches them again.
struct Hold {
    int pumpDepth;
    int loopLevel;
};
std::vector<Hold> g_holds;  // GUI thread

bool PostedHeld() {
    if (g_holds.empty()) return false;
    const Hold& h = g_holds.back();
    return h.pumpDepth == PumpScope::Depth() && h.loopLevel == QThread::currentThread()->loopLevel();
}

struct TimerEntry {
    HWND hwnd;
    UINT_PTR id;
    TIMERPROC proc;
};

void DeliverSent();
void RunInvokes();
void WakeArrived();
bool FindPosted(MSG* out, bool remove, HWND hWnd, UINT first, UINT last);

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
        if (e->type() == kPostedWake) {
            WakeArrived();
            DeliverSent();
            if (PostedHeld()) return;  // PeekMessage hands it out; it wakes the queue again
            MSG m;
            if (FindPosted(&m, true, nullptr, 0, 0)) Deliver(m);
        } else if (e->type() == kSentWake) {
            DeliverSent();
        } else if (e->type() == kInvokeWake) {
            RunInvokes();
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

// One wake per posted message keeps the queue's turns among the other events as they came.
void WakePosted(int count) {
    RouterObject* r = R();
    if (!r) return;
    for (int i = 0; i < count; ++i) QCoreApplication::postEvent(r, new QEvent(kPostedWake));
}

// Sent messages from other threads, each answered to its sender.
void DeliverSent() {
    for (;;) {
        std::shared_ptr<SendState> s;
        {
            Queues& q = Q();
            std::lock_guard<std::mutex> guard(q.lock);
            if (q.sent.empty()) return;
            s = std::move(q.sent.front());
            q.sent.pop_front();
        }
        LRESULT r = 0;
        if (Data(s->msg.hwnd)) {
            InputScope none(nullptr);
            r = CallProcMsg(s->msg);
        }
        s->Finish(r);
    }
}

void RunInvokes() {
    for (;;) {
        std::function<void()> fn;
        {
            Queues& q = Q();
            std::lock_guard<std::mutex> guard(q.lock);
            if (q.invokes.empty()) return;
            fn = std::move(q.invokes.front());
            q.invokes.pop_front();
        }
        fn();
    }
}

// Whether a posted message passes PeekMessage's filters: its window (or one of the window's
// children; (HWND)-1 for messages to no window) and the range (none when both are 0).
bool PassesFilter(const MSG& m, HWND hWnd, UINT first, UINT last) {
    if (hWnd == reinterpret_cast<HWND>(-1)) {
        if (m.hwnd) return false;
    } else if (hWnd && m.hwnd != hWnd && !IsChild(hWnd, m.hwnd)) {
        return false;
    }
    return (first == 0 && last == 0) || (m.message >= first && m.message <= last);
}

// The first posted message that passes the filters (removed when asked); messages of
// windows that are gone are dropped on the way.
bool FindPosted(MSG* out, bool remove, HWND hWnd, UINT first, UINT last) {
    Queues& q = Q();
    std::lock_guard<std::mutex> guard(q.lock);
    for (auto it = q.posted.begin(); it != q.posted.end();) {
        if (it->hwnd && !IsAliveAnyThread(it->hwnd)) {
            it = q.posted.erase(it);
            continue;
        }
        if (PassesFilter(*it, hWnd, first, last)) {
            if (out) *out = *it;
            if (remove) q.posted.erase(it);
            return true;
        }
        ++it;
    }
    return false;
}

void WakeArrived() {
    Queues& q = Q();
    std::lock_guard<std::mutex> guard(q.lock);
    if (q.postedWakes > 0) --q.postedWakes;
}

// After a PeekMessage: every message still queued has a wake on its way.
void RewakePosted() {
    int missing = 0;
    {
        Queues& q = Q();
        std::lock_guard<std::mutex> guard(q.lock);
        missing = (int)q.posted.size() - q.postedWakes;
        if (missing > 0) q.postedWakes += missing;
    }
    if (missing > 0) WakePosted(missing);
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

platform::MessageObserver g_messageObserver;  // GUI thread

namespace {

// Inlined into the sent message's path, which every notification takes; the frame holds the
// message where the caller made it.
[[gnu::always_inline]] inline LRESULT CallWindow(MsgFrame& frame) {
    const MSG& msg = frame.msg;
    WndData* d = LastData(msg.hwnd);
    if (!d) d = Data(msg.hwnd);
    if (!d || !d->wnd) return 0;
    frame.prev = g_frame;
    g_frame = &frame;
    LRESULT r = d->wnd->WindowProc(msg.message, msg.wParam, msg.lParam);
    g_frame = frame.prev;
    if (g_messageObserver && !g_frame) g_messageObserver(msg.hwnd, msg.message);  // outermost calls only
    return r;
}

// A sent message carries no time of its own (0: GetMessageTime reads the clock when asked);
// the clock stays out of the path every notification takes. Inlined into SendMessage as well.
[[gnu::always_inline]] inline LRESULT CallSent(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MsgFrame frame {MSG {hWnd, message, wParam, lParam, 0, LastMousePos()}, nullptr};
    return CallWindow(frame);
}

}  // namespace

LRESULT CallProcMsg(const MSG& msg) {
    MsgFrame frame {msg, nullptr};
    return CallWindow(frame);
}

LRESULT CallProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallSent(hWnd, message, wParam, lParam);
}

const MSG* CurrentMessage() { return g_frame ? &g_frame->msg : nullptr; }

bool PreTranslate(MSG* msg) {
    if (CWinThread* thread = AfxGetThread()) return thread->PreTranslateMessage(msg) != FALSE;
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
    RouterObject* r = R();
    if (!r) return;
    {
        Queues& q = Q();
        std::lock_guard<std::mutex> guard(q.lock);
        q.invokes.push_back(std::move(fn));
    }
    QCoreApplication::postEvent(r, new QEvent(kInvokeWake));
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

void SetMessageObserver(MessageObserver observer) { detail::g_messageObserver = std::move(observer); }

}  // namespace platform

namespace {

// Kept out of SendMessage, so that the GUI thread's sends (every notification) take the short way.
[[gnu::noinline]] LRESULT SendFromOtherThread(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(hWnd)) return 0;
    // This thread waits for the GUI thread, which may be waiting for a lock this thread holds.
    platform::CheckNoLockHeld("SendMessage to the GUI thread");
    RouterObject* r = R();
    if (!r) return 0;
    auto state = std::make_shared<SendState>(MSG {hWnd, message, wParam, lParam, GetTickCount(), {0, 0}});
    {
        Queues& q = Q();
        std::lock_guard<std::mutex> guard(q.lock);
        q.sent.push_back(state);
    }
    // Ahead of what is queued for the GUI thread: Windows hands sent messages over first.
    QCoreApplication::postEvent(r, new SentWakeEvent(state), Qt::HighEventPriority);
    std::unique_lock<std::mutex> lock(state->lock);
    state->done.wait(lock, [&] { return state->finished; });
    return state->result;
}

}  // namespace

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (OnGuiThread()) {
        // The window procedure's lookup answers 0 for a window that is gone: one lookup, not two.
        InputScope none(nullptr);  // a message sent from a handler is not the user's input
        return platform::detail::CallSent(hWnd, message, wParam, lParam);
    }
    return SendFromOtherThread(hWnd, message, wParam, lParam);
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hWnd && !IsWindow(hWnd)) return FALSE;
    if (!R()) return FALSE;
    {
        Queues& q = Q();
        std::lock_guard<std::mutex> guard(q.lock);
        q.posted.push_back(MSG {hWnd, message, wParam, lParam, GetTickCount(), {0, 0}});
        ++q.postedWakes;
    }
    WakePosted(1);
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

BOOL PeekMessage(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    platform::EnsureApplication();
    EnsureRouter();
    if (!platform::CheckGuiThread("PeekMessage")) return FALSE;
    platform::CheckNoLockHeld("PeekMessage");
    bool remove = (wRemoveMsg & PM_REMOVE) != 0;
    // The quit comes whatever the filters say, as on Windows.
    auto quit = [&] {
        if (!g_quit) return false;
        if (lpMsg) *lpMsg = MSG {nullptr, WM_QUIT, (WPARAM)g_quitCode.load(), 0, GetTickCount(), {0, 0}};
        if (remove) g_quit = false;
        return true;
    };
    auto posted = [&] { return FindPosted(lpMsg, remove, hWnd, wMsgFilterMin, wMsgFilterMax); };
    if (quit()) return TRUE;
    DeliverSent();
    bool found = posted();
    if (!found) {
        // Input, paints, timers and sockets are handled inside, as Windows dispatches sent
        // messages; posted messages stay for the caller.
        g_holds.push_back(Hold {PumpScope::Depth(), QThread::currentThread()->loopLevel()});
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        g_holds.pop_back();
        DeliverSent();
        if (quit()) {
            RewakePosted();
            return TRUE;
        }
        found = posted();
    }
    RewakePosted();
    return found ? TRUE : FALSE;
}

BOOL AfxPumpMessage() {
    if (g_quit) return FALSE;
    platform::EnsureApplication();
    EnsureRouter();
    PumpScope pump;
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
    return (LONG)(m && m->time ? m->time : GetTickCount());
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    if (!platform::CheckGuiThread("SetTimer")) return 0;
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
    if (!platform::CheckGuiThread("KillTimer")) return FALSE;
    RouterObject* r = g_router;
    if (!r) return FALSE;
    for (auto it = r->timers.begin(); it != r->timers.end(); ++it) {
        if (it->second.hwnd == hWnd && it->second.id == uIDEvent) {
            r->killTimer(it->first);
            r->timers.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL MessageBeep(UINT) {
    RunOnGuiThread([] { QApplication::beep(); });
    return TRUE;
}

BOOL Beep(DWORD, DWORD) {
    RunOnGuiThread([] { QApplication::beep(); });
    return TRUE;
}
