/*
 * Exercises the message queue, timers, modal loops and the application's run loop. Test windows
 * record what reaches their WindowProc, and on which thread. Tests post or send from the GUI
 * thread or a worker, then run the queue with Pump or PumpUntil and compare the records. Nothing
 * posted is delivered until the GUI thread runs its queue, and a worker's send blocks until then,
 * so several tests hold the pumping back on purpose to fix the order of events. The last tests run
 * whole application objects through AfxWinMain.
 */
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/afx/App.h"
#include "platform/net/AsyncSocket.h"
#include "platform/core/Clock.h"
#include "tests/platform/WndTestUtil.h"

// Defined in another shared library, with C linkage so that both sides agree on the symbol's name.
extern "C" UINT RegisterMessageFromSecondLibrary(const char* name);

namespace {

// Answers three private messages and records them: WM_USER + 1 notes order and thread, WM_USER + 2
// sends itself further messages, and WM_USER + 3 returns twice its wParam.
class QueueWnd : public RecordingWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_USER + 1) {
            order.push_back((int)wParam);
            threads.push_back(std::this_thread::get_id());
            return 0;
        }
        if (message == WM_USER + 2) {
            // Nested sends run inside this one, as on Windows.
            trace.push_back("enter " + std::to_string(wParam));
            // The recursion stops at 3, which answers 100, and each level adds one on the way out:
            // 101, 102, then 103 for the send that began with 1.
            LRESULT r = wParam < 3 ? SendMessage(WM_USER + 2, wParam + 1, 0) : 100;
            trace.push_back("leave " + std::to_string(wParam));
            return r + 1;
        }
        if (message == WM_USER + 3) {
            threads.push_back(std::this_thread::get_id());
            handled = true;
            return (LRESULT)wParam * 2;
        }
        return RecordingWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::vector<std::string> trace;
    // Atomic because a worker reads it while the GUI thread may be setting it; the vectors are
    // filled on the thread that handles the messages.
    std::atomic<bool> handled { false };
};

using MessageQueueTest = WndTest;

TEST_F(MessageQueueTest, PostedFromWorkerArriveOnceInOrderOnGuiThread) {
    QueueWnd w;
    HWND h = MakeTop(w);
    const int n = 200;
    std::thread worker([h] {
        for (int i = 0; i < n; ++i) EXPECT_TRUE(PostMessage(h, WM_USER + 1, (WPARAM)i, 0));
    });
    // Generous bound: under ThreadSanitizer on a loaded machine 200 posts take seconds.
    const bool all = PumpUntil([&] { return (int)w.order.size() >= n; }, 30000);
    // Joined before the assertion, because a fatal failure returns from the test and destroying a
    // joinable thread ends the program.
    worker.join();
    ASSERT_TRUE(all);
    // A further turn of the queue, so that a message delivered twice would show up as a count
    // above 200.
    Pump(50);
    ASSERT_EQ((int)w.order.size(), n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(w.order[(size_t)i], i);
    for (auto id : w.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(MessageQueueTest, SendReentersOnGuiThread) {
    QueueWnd w;
    MakeTop(w);
    EXPECT_EQ(w.SendMessage(WM_USER + 2, 1, 0), 103);
    std::vector<std::string> expected {"enter 1", "enter 2", "enter 3", "leave 3", "leave 2", "leave 1"};
    EXPECT_EQ(w.trace, expected);
}

// The GUI thread's sends find the window they went to last without a search; one that has ended
// is not found again, and the window made next gets its own messages.
TEST_F(MessageQueueTest, SendToTheLastWindowAfterItEndedAnswersZero) {
    // On the heap, so the object can be deleted while its handle is still in use below.
    auto* first = new QueueWnd;
    HWND h = MakeTop(*first);
    EXPECT_EQ(::SendMessage(h, WM_USER + 3, 21, 0), 42);
    // The second send to the same window takes the path that remembers the last one.
    EXPECT_EQ(::SendMessage(h, WM_USER + 3, 4, 0), 8);
    first->DestroyWindow();
    delete first;
    // A handled message would answer 10; zero means that the ended window was not reached.
    EXPECT_EQ(::SendMessage(h, WM_USER + 3, 5, 0), 0);
    QueueWnd second;
    HWND h2 = MakeTop(second);
    EXPECT_NE(h2, h);
    // Asked again now that another window exists, to show the old handle does not lead to the new
    // one.
    EXPECT_EQ(::SendMessage(h, WM_USER + 3, 6, 0), 0);
    EXPECT_EQ(::SendMessage(h2, WM_USER + 3, 7, 0), 14);
    EXPECT_TRUE(second.handled);
}

TEST_F(MessageQueueTest, SendFromWorkerWaitsForGuiThreadsAnswer) {
    QueueWnd w;
    HWND h = MakeTop(w);
    std::atomic<bool> done {false};
    LRESULT result = 0;
    bool handledBeforeReturn = false;
    std::thread worker([&] {
        // `result` and `handledBeforeReturn` are plain variables: the worker writes them and the
        // test reads them only after the join.
        result = SendMessage(h, WM_USER + 3, 21, 0);
        handledBeforeReturn = w.handled;
        done = true;
    });
    // Sleep does not run the queue, so the worker stays blocked in its send.
    Sleep(50);
    EXPECT_FALSE(done);  // nothing answers while the GUI thread does not run its queue
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(handledBeforeReturn);
    ASSERT_EQ(w.threads.size(), 1u);
    EXPECT_EQ(w.threads[0], std::this_thread::get_id());
}

TEST_F(MessageQueueTest, SendFromWorkerToVanishedWindowAnswersZero) {
    QueueWnd w;
    HWND h = MakeTop(w);
    std::atomic<bool> done {false};
    // Starts at -1, so the zero expected at the end must have come from SendMessage.
    LRESULT result = -1;
    std::thread worker([&] {
        result = SendMessage(h, WM_USER + 3, 21, 0);
        done = true;
    });
    // Time for the worker to queue its send, so that the window is destroyed with the send still
    // waiting.
    Sleep(20);
    w.DestroyWindow();
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(w.handled);
}

TEST_F(MessageQueueTest, PostedToDestroyedWindowIsDropped) {
    QueueWnd w;
    HWND h = MakeTop(w);
    EXPECT_TRUE(PostMessage(h, WM_USER + 1, 7, 0));
    // Destroyed before the queue has run, so the message posted above is still undelivered.
    EXPECT_TRUE(w.DestroyWindow());
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(CWnd::FromHandle(h), nullptr);
    // Posting to a dead handle is refused at once, unlike the earlier post, which was accepted and
    // then dropped.
    EXPECT_FALSE(PostMessage(h, WM_USER + 1, 8, 0));
    Pump(50);
    EXPECT_TRUE(w.order.empty());

    // A new window never gets the old handle, so a late message cannot reach it.
    QueueWnd other;
    HWND h2 = MakeTop(other);
    EXPECT_NE(h2, h);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(MessageQueueTest, RegisteredMessageIsOnePerNameAcrossLibraries) {
    UINT ours = RegisterWindowMessage("VM Message");
    // Registered messages get numbers from 0xC000 to 0xFFFF, clear of the WM_USER range the
    // windows here use.
    EXPECT_GE(ours, 0xC000u);
    EXPECT_LE(ours, 0xFFFFu);
    EXPECT_EQ(RegisterMessageFromSecondLibrary("VM Message"), ours);
    EXPECT_EQ(RegisterWindowMessage("vm message"), ours);  // names compare without case
    UINT other = RegisterMessageFromSecondLibrary("Another Message");
    EXPECT_NE(other, ours);
    EXPECT_EQ(RegisterWindowMessage("Another Message"), other);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);

    // The other side really is another shared library.
    Dl_info info {};
    // dladdr answers zero on failure, and otherwise names the library that holds the function's
    // address.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&RegisterMessageFromSecondLibrary), &info), 0);
    EXPECT_NE(std::string(info.dli_fname).find("libplatform_testlib.so"), std::string::npos);
}

class TimerWnd : public RecordingWnd {
public:
    void OnTimer(UINT_PTR id) override { fired.push_back(id); }
    std::vector<UINT_PTR> fired;
};

// Global because a timer procedure is a plain function and cannot capture anything.
std::vector<UINT_PTR> g_procFired;
void OnTestTimer(HWND, UINT msg, UINT_PTR id, DWORD) {
    if (msg == WM_TIMER) g_procFired.push_back(id);
}

TEST_F(MessageQueueTest, TimerFiresUntilKilled) {
    TimerWnd w;
    MakeTop(w);
    EXPECT_EQ(w.SetTimer(737, 10), 737u);
    ASSERT_TRUE(PumpUntil([&] { return w.fired.size() >= 3; }));
    // Other timers of the window would show up here as a different id.
    for (UINT_PTR id : w.fired) EXPECT_EQ(id, 737u);
    EXPECT_TRUE(w.KillTimer(737));
    // The first call removed the timer, so there is nothing left to kill.
    EXPECT_FALSE(w.KillTimer(737));
    // Counted after the kill; a 10 ms timer still running would raise it well within the pumping
    // below.
    size_t count = w.fired.size();
    Pump(100);
    Pump(50);
    EXPECT_EQ(w.fired.size(), count);
}

TEST_F(MessageQueueTest, TimerProcIsCalledInsteadOfTheWindow) {
    TimerWnd w;
    MakeTop(w);
    // The list outlives a test, so firings from an earlier run are cleared first.
    g_procFired.clear();
    w.SetTimer(5, 10, OnTestTimer);
    // Without a window the id passed in does not count; the returned one identifies the timer and
    // is needed to kill it.
    UINT_PTR free = SetTimer(nullptr, 0, 10, OnTestTimer);
    EXPECT_NE(free, 0u);
    ASSERT_TRUE(PumpUntil([&] {
        return std::count(g_procFired.begin(), g_procFired.end(), 5u) >= 2 &&
               std::count(g_procFired.begin(), g_procFired.end(), free) >= 2;
    }));
    // Timer 5 belongs to this window, yet its ticks went to the procedure and OnTimer had none.
    EXPECT_TRUE(w.fired.empty());
    KillTimer(nullptr, free);
    w.KillTimer(5);
}

TEST_F(MessageQueueTest, DestroyingTheWindowStopsItsTimers) {
    auto* w = new TimerWnd;
    MakeTop(*w);
    w->SetTimer(1, 10);
    // Waits for one tick, so the timer is known to be running when its window goes.
    ASSERT_TRUE(PumpUntil([&] { return !w->fired.empty(); }));
    w->DestroyWindow();
    delete w;
    Pump(60);  // a stray WM_TIMER would touch the deleted object
}

// Ends its own modal loop: the second idle turn posts WM_USER + 9, whose handler notes whether the
// owner is enabled while the loop runs and then ends the loop with wParam.
class ModalWnd : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_USER + 9) {
            ownerEnabledDuringLoop = ::IsWindowEnabled(ownerHwnd);
            EndModalLoop((int)wParam);
            return 0;
        }
        // `kicks` grows only on WM_KICKIDLE, since && skips the increment for other messages, and
        // == 2 makes the post happen once however many idle turns follow.
        if (message == WM_KICKIDLE && ++kicks == 2) PostMessage(WM_USER + 9, 42, 0);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    HWND ownerHwnd {};
    // Starts TRUE, so the FALSE the test expects can only come from the handler having run.
    BOOL ownerEnabledDuringLoop { TRUE };
    int kicks { 0 };
};

TEST_F(MessageQueueTest, ModalLoopEndsWithEndModalLoopsValueAndFreesTheOwner) {
    CWnd owner;
    MakeTop(owner);
    ModalWnd dlg;
    // Created without WS_VISIBLE, so it is the modal loop that has to show it. A popup's parent
    // argument becomes its owner.
    ASSERT_TRUE(dlg.CreateEx(0, nullptr, "dialog", WS_POPUP | WS_CAPTION, CRect(0, 0, 200, 100), &owner, 0));
    dlg.ownerHwnd = owner.m_hWnd;
    EXPECT_EQ(::GetWindow(dlg.m_hWnd, GW_OWNER), owner.m_hWnd);
    EXPECT_EQ(dlg.RunModalLoop(MLF_SHOWONIDLE), 42);  // ended from its second idle turn
    EXPECT_FALSE(dlg.ownerEnabledDuringLoop);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_TRUE(dlg.IsWindowVisible());  // shown when the loop first went idle
    EXPECT_GT(dlg.kicks, 0);
    // Once the loop has ended, the window no longer counts as modal.
    EXPECT_FALSE(dlg.ContinueModal());
}

// A modal loop run from a posted message (a command that opens a dialog) still gets the
// messages posted after it.
class NestingWnd : public CWnd {
public:
    // WM_USER + 20 posts WM_USER + 21 and enters the loop; that message starts a timer, and the
    // timer ends the loop with 7. Each step needs the queue to keep running while the handler of
    // WM_USER + 20 has not yet returned.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_USER + 20) {
            PostMessage(WM_USER + 21, 0, 0);
            result = RunModalLoop(MLF_NOKICKIDLE);
            return 0;
        }
        if (message == WM_USER + 21) {
            SetTimer(3, 10);
            return 0;
        }
        if (message == WM_TIMER) {
            // Killed before the loop ends, so no later tick calls EndModalLoop again.
            KillTimer(3);
            EndModalLoop(7);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Zero means the inner loop has not returned yet; the test waits for it to change.
    int result { 0 };
};

TEST_F(MessageQueueTest, ModalLoopInsideAPostedMessageKeepsTheQueueGoing) {
    NestingWnd w;
    MakeTop(w);
    w.PostMessage(WM_USER + 20);
    ASSERT_TRUE(PumpUntil([&] { return w.result != 0; }));
    EXPECT_EQ(w.result, 7);
}

TEST_F(MessageQueueTest, QuitEndsModalLoopAndStaysPending) {
    ModalWnd dlg;
    MakeTop(dlg);
    // The quit is already waiting when the loop starts, so the loop gives up with -1 in place of a
    // value from EndModalLoop.
    PostQuitMessage(3);
    EXPECT_EQ(dlg.RunModalLoop(0), -1);
    int code = 0;
    EXPECT_TRUE(platform::QuitPending(&code));
    EXPECT_EQ(code, 3);
    MSG msg;
    // Taking WM_QUIT with PM_REMOVE clears the pending quit, which would otherwise still be there
    // for the next loop. Its wParam carries the exit code.
    EXPECT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(platform::QuitPending());
}

TEST_F(MessageQueueTest, PeekMessageHandsPostedMessagesToItsCaller) {
    QueueWnd w;
    HWND h = MakeTop(w);
    PostMessage(h, WM_USER + 1, 1, 0);
    MSG msg;
    // PM_NOREMOVE leaves the message queued, so the next call hands out the same one.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.hwnd, h);
    EXPECT_EQ(msg.message, (UINT)(WM_USER + 1));
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(w.order.empty());  // the caller dispatches it
    DispatchMessage(&msg);
    EXPECT_EQ(w.order, std::vector<int> {1});
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    Pump(20);
    EXPECT_EQ(w.order, std::vector<int> {1});  // taken once
}

TEST_F(MessageQueueTest, PeekMessageTakesTheFirstMessageThatPassesItsFilters) {
    QueueWnd a, b;
    HWND ha = MakeTop(a), hb = MakeTop(b);
    QueueWnd child;
    HWND hc = MakeChild(child, a, 1, CRect(0, 0, 10, 10));
    // wParam numbers the messages 1 to 5 in posting order, which tells them apart below.
    PostMessage(ha, WM_USER + 1, 1, 0);
    PostMessage(hb, WM_USER + 1, 2, 0);
    PostMessage(ha, WM_USER + 5, 3, 0);
    PostMessage(hc, WM_USER + 6, 4, 0);
    PostMessage(nullptr, WM_USER + 7, 5, 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, hb, 0, 0, PM_REMOVE));  // another window's message before it waits
    EXPECT_EQ(m.wParam, 2u);
    // Message 1 is older but lies below the range, so it is passed over and stays queued.
    ASSERT_TRUE(PeekMessage(&m, ha, WM_USER + 5, WM_USER + 6, PM_REMOVE));  // past one out of range
    EXPECT_EQ(m.wParam, 3u);
    ASSERT_TRUE(PeekMessage(&m, ha, WM_USER + 5, WM_USER + 6, PM_NOREMOVE));  // a child's counts
    EXPECT_EQ(m.hwnd, hc);
    // An HWND of -1 selects messages posted to no window, here number 5.
    ASSERT_TRUE(PeekMessage(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));  // no window's
    EXPECT_EQ(m.message, (UINT)(WM_USER + 7));
    EXPECT_FALSE(PeekMessage(&m, hb, 0, 0, PM_REMOVE));
    // Window `a` still has message 1 and its child message 4, at WM_USER + 1 and + 6, both outside
    // this range.
    EXPECT_FALSE(PeekMessage(&m, ha, WM_USER + 2, WM_USER + 4, PM_REMOVE));
    // What no filter took reaches its window in its turn; what was taken never does.
    ASSERT_TRUE(PumpUntil([&] { return !a.order.empty(); }));
    Pump(20);
    EXPECT_EQ(a.order, std::vector<int> {1});
    EXPECT_TRUE(b.order.empty());
}

TEST_F(MessageQueueTest, SendFromWorkerComesBeforeMessagesPostedEarlier) {
    QueueWnd w;
    HWND h = MakeTop(w);
    // Posted but not pumped, so these three are waiting when the send arrives.
    for (int i = 1; i <= 3; ++i) PostMessage(h, WM_USER + 1, (WPARAM)i, 0);
    std::atomic<bool> sending {false}, done {false};
    std::thread worker([&] {
        // Set just before the send, as nothing can be set during it; the sleep further down covers
        // the gap between the two.
        sending = true;
        SendMessage(h, WM_USER + 1, 99, 0);
        done = true;
    });
    while (!sending) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the send is queued by now
    ASSERT_TRUE(PumpUntil([&] { return done.load() && w.order.size() >= 4; }));
    worker.join();
    // The sent 99 overtakes the posts, which keep their own order.
    EXPECT_EQ(w.order, (std::vector<int> {99, 1, 2, 3}));
}

// Windows handles a message sent from another thread while a handler of the GUI thread waits
// in a loop of its own.
TEST_F(MessageQueueTest, SendFromWorkerIsHandledInsideANestedPeekLoop) {
    QueueWnd w;
    HWND h = MakeTop(w);
    PostMessage(h, WM_USER + 1, 1, 0);
    std::atomic<bool> done {false};
    std::thread worker([&] {
        SendMessage(h, WM_USER + 3, 5, 0);
        done = true;
    });
    MSG m;
    // At most 300 rounds of 5 ms, about 1.5 seconds of waiting. The filter admits only WM_USER +
    // 2, which nobody posts, so PeekMessage has nothing to return but must still handle the
    // worker's send.
    for (int i = 0; i < 300 && !done; ++i) {
        while (PeekMessage(&m, h, WM_USER + 2, WM_USER + 2, PM_REMOVE)) DispatchMessage(&m);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_TRUE(w.order.empty());  // the posted one stayed for the loop outside
    ASSERT_TRUE(PumpUntil([&] { return !w.order.empty(); }));
}

TEST_F(MessageQueueTest, WindowCallsFromAnotherThreadAreRefusedAndSaySo) {
    QueueWnd w;
    HWND h = MakeTop(w);
#ifdef NDEBUG
    // Both start with the value of a success, so the refusals have to overwrite them.
    UINT_PTR timer = 1;
    BOOL destroyed = TRUE;
    ::testing::internal::CaptureStderr();
    std::thread([&] {
        timer = SetTimer(h, 1, 10, nullptr);
        destroyed = DestroyWindow(h);
    }).join();
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(timer, 0u);
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(IsWindow(h));
    EXPECT_NE(log.find("SetTimer called outside the GUI thread"), std::string::npos);
    EXPECT_NE(log.find("DestroyWindow called outside the GUI thread"), std::string::npos);
#else
    // The threadsafe style runs the test binary anew for the death test, which suits a statement
    // that starts a thread. Without NDEBUG the wrong-thread call ends the process; with it, the
    // call is refused and logged.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::thread([&] { SetTimer(h, 1, 10, nullptr); }).join(), "SetTimer called outside the GUI thread");
#endif
}

// The application object runs until its main window is destroyed.
class TestApp : public CWinApp {
public:
    TestApp() : CWinApp("TestApp") {}
    BOOL InitInstance() override {
        // Allocated with new and not deleted here: the frame deletes itself in PostNcDestroy.
        auto* frame = new SelfDeletingFrame;
        if (!frame->CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0))
            return FALSE;
        m_pMainWnd = frame;
        return TRUE;
    }
    int ExitInstance() override {
        exited = true;
        // The 5 is added so the test can see that AfxWinMain returns what ExitInstance answered.
        return CWinApp::ExitInstance() + 5;
    }
    BOOL OnIdle(LONG lCount) override {
        // Posted only on the first idle pass, so the close goes through the running loop as a
        // user's would.
        if (++idles == 1) m_pMainWnd->PostMessage(WM_CLOSE);
        return CWinApp::OnIdle(lCount);
    }
    struct SelfDeletingFrame : CWnd {
        void PostNcDestroy() override { delete this; }
    };
    bool exited { false };
    int idles { 0 };
};

TEST_F(MessageQueueTest, AppRunsUntilMainWindowIsDestroyed) {
    TestApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    // Writable arrays, since argv takes char* and a string literal is const.
    char arg0[] = "/opt/lirano/Lirano";
    char arg1[] = "-x";
    char* argv[] = {arg0, arg1, nullptr};
    EXPECT_EQ(AfxWinMain(2, argv), 5);
    EXPECT_TRUE(app.exited);
    EXPECT_GT(app.idles, 0);
    // The frame has deleted itself by now, so a pointer left here would dangle.
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    // The directory is cut from argv[0]; the application's name given to the constructor is kept
    // apart from it.
    EXPECT_STREQ(app.m_pszExeName, "Lirano");
    EXPECT_STREQ(app.m_lpCmdLine, "-x");
    EXPECT_STREQ(AfxGetAppName(), "TestApp");
    // The quit that ended the run was used up and does not leak into the next test.
    EXPECT_FALSE(platform::QuitPending());
}

// Datagrams read one per event: the idle pass waits until none is left, as Windows runs it
// only once the queue is empty.
class BurstApp : public CWinApp {
public:
    static constexpr int kDatagrams = 40;
    struct Reader : CAsyncSocket {
        BurstApp* app { nullptr };
        void OnReceive(int) override {
            char c;
            // One byte is read per event, so 40 datagrams need 40 events. && counts only
            // successful reads, and the fortieth closes the main window and with it the run.
            if (Receive(&c, 1) == 1 && ++app->read == kDatagrams) app->m_pMainWnd->PostMessage(WM_CLOSE);
        }
    };
    BurstApp() : CWinApp("BurstApp") {}
    BOOL InitInstance() override {
        auto* frame = new TestApp::SelfDeletingFrame;
        if (!frame->CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0))
            return FALSE;
        m_pMainWnd = frame;
        reader.app = this;
        // Port 0 lets the system pick a free one, which GetSockName reads back for the sender.
        if (!reader.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1") || !sender.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"))
            return FALSE;
        CString addr;
        UINT port = 0;
        reader.GetSockName(addr, port);
        // All are sent before the run loop starts, so they wait in the reader's socket as one
        // burst.
        for (int i = 0; i < kDatagrams; ++i) sender.SendTo("x", 1, port, "127.0.0.1");
        return TRUE;
    }
    BOOL OnIdle(LONG lCount) override {
        // Counts idle passes that fall between the first datagram and the last.
        if (read > 0 && read < kDatagrams) ++idlesMidBurst;
        return CWinApp::OnIdle(lCount);
    }
    Reader reader;
    CAsyncSocket sender;
    int read { 0 };
    int idlesMidBurst { 0 };
};

TEST_F(MessageQueueTest, IdlePassWaitsForTheQueueToEmpty) {
    BurstApp app;
    char arg0[] = "Lirano";
    char* argv[] = {arg0, nullptr};
    AfxWinMain(1, argv);
    EXPECT_EQ(app.read, BurstApp::kDatagrams);
    // An idle pass after each datagram would bring this up to 39, for reads 1 to 39; one is
    // tolerated.
    EXPECT_LE(app.idlesMidBurst, 1);
}


}  // namespace
