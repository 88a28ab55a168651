#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/core/Clock.h"
#include "platform/core/Sync.h"

TEST(Sync, MutexIsReentrantAndTimesOutAcrossThreads) {
    CMutex m;
    ASSERT_TRUE(m.Lock());
    EXPECT_TRUE(m.Lock(0));  // the holder takes it again
    std::atomic<int> got { -1 };
    std::thread t([&] { got = m.Lock(30); });
    t.join();
    EXPECT_EQ(got, FALSE);
    m.Unlock();
    m.Unlock();
    std::thread t2([&] {
        got = m.Lock(1000);
        if (got) m.Unlock();
    });
    t2.join();
    EXPECT_EQ(got, TRUE);
}

TEST(Sync, SingleLockReleasesOnceAndAtScopeEnd) {
    CCriticalSection cs;
    {
        CSingleLock lock(&cs, TRUE);
        EXPECT_TRUE(lock.IsLocked());
        EXPECT_TRUE(lock.Unlock());
        EXPECT_FALSE(lock.Unlock());  // a second release must not unlock the mutex again
        EXPECT_TRUE(lock.Lock(10));
    }
    std::atomic<int> got { -1 };
    std::thread t([&] {
        CSingleLock other(&cs);
        got = other.Lock(100);
    });
    t.join();
    EXPECT_EQ(got, TRUE);
}

#if LIRANO_LOCK_CHECKS

#include <functional>
#include <string>

#include "platform/core/EventLoop.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/wm/Menu.h"
#include "platform/wm/Wnd.h"

namespace {

// The order the tests take: "first" before "second" before "third".
struct RankedTriple {
    CRankedMutex first { 1, "first" };
    CRankedMutex second { 2, "second" };
    CRankedMutex third { 3, "third" };
    CRankedMutex otherSecond { 2, "other second" };
};

}  // namespace

// A waiter on another thread is let through when the event is set; an automatic-reset event
// lets one wait through per set, a manual-reset one every wait until reset.
TEST(Event, SetLetsWaitersThroughAsItsResetKindSays) {
    CEvent stop(FALSE, TRUE);
    std::atomic<int> got { -1 };
    std::thread waiter([&] { got = stop.Lock(); });
    stop.SetEvent();
    waiter.join();
    EXPECT_EQ(got, TRUE);
    EXPECT_TRUE(stop.Lock(0));  // still set
    stop.ResetEvent();
    EXPECT_FALSE(stop.Lock(10));
    CEvent once;
    once.SetEvent();
    EXPECT_TRUE(once.Lock(0));
    EXPECT_FALSE(once.Lock(0));
}

// On the fake clock a wait that runs out moves the clock as a Sleep would, and returns at once.
TEST(Event, ARunOutWaitMovesTheFakeClock) {
    platform::SetFakeClock(1760000000, 1000);
    CEvent stop(FALSE, TRUE);
    EXPECT_FALSE(stop.Lock(99999));
    EXPECT_EQ(GetTickCount(), 1000u + 99999u);
    stop.SetEvent();
    EXPECT_TRUE(stop.Lock(500));
    EXPECT_EQ(GetTickCount(), 1000u + 99999u);
    platform::UseRealClock();
}

TEST(RankedMutex, TakesAHeldOneAgainAndReleasesInAnyOrder) {
    RankedTriple m;
    CSingleLock a(&m.first, TRUE), c(&m.third, TRUE);
    CSingleLock again(&m.first, TRUE);  // held already: taken again whatever came after it
    a.Unlock();
    c.Unlock();  // out of the order it was taken in
    CSingleLock b(&m.second, TRUE);  // "first" alone is held: "second" comes after it
    EXPECT_TRUE(b.IsLocked());
}

struct OutOfOrderCase {
    const char* name;
    void (*take)(RankedTriple&);
    const char* report;
};

class RankedMutexOrderTest : public ::testing::TestWithParam<OutOfOrderCase> {};

TEST_P(RankedMutexOrderTest, StopsNamingBothLocks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RankedTriple m;
    EXPECT_DEATH(GetParam().take(m), GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(Takes, RankedMutexOrderTest, ::testing::Values(
    OutOfOrderCase{"Lower", [](RankedTriple& m) { CSingleLock b(&m.second, TRUE), a(&m.first, TRUE); },
                   "taking \"first\" \\(rank 1\\) while holding \"second\" \\(rank 2\\)"},
    OutOfOrderCase{"LowerUnderTwo", [](RankedTriple& m) { CSingleLock a(&m.first, TRUE), c(&m.third, TRUE), b(&m.second, TRUE); },
                   "taking \"second\" \\(rank 2\\) while holding \"third\" \\(rank 3\\)"},
    OutOfOrderCase{"SameRank", [](RankedTriple& m) { CSingleLock b(&m.second, TRUE), o(&m.otherSecond, TRUE); },
                   "taking \"other second\" \\(rank 2\\) while holding \"second\" \\(rank 2\\)"},
    OutOfOrderCase{"TimedTake", [](RankedTriple& m) { CSingleLock c(&m.third, TRUE); m.first.Lock(10); },
                   "taking \"first\" \\(rank 1\\) while holding \"third\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RankedMutex, HoldsArePerThread) {
    RankedTriple m;
    CSingleLock c(&m.third, TRUE);
    std::atomic<bool> taken { false };
    // Another thread holds nothing: "first" comes first there.
    std::thread([&] {
        CSingleLock a(&m.first, TRUE);
        taken = true;
    }).join();
    EXPECT_TRUE(taken);
}

// Everything that runs the message loop refuses to start while the thread holds a ranked lock,
// hooks or not: a test's hook answers at once, the user's box would run the loop.
struct ModalEntryCase {
    const char* name;
    void (*enter)();
    const char* report;
};

class ModalEntryTest : public ::testing::TestWithParam<ModalEntryCase> {
protected:
    static void EnterHolding(void (*enter)()) {
        CRankedMutex held { 7, "the book" };
        CSingleLock lock(&held, TRUE);
        enter();
    }
};

TEST_P(ModalEntryTest, StopsWhileALockIsHeld) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    platform::EnsureApplication();
    EXPECT_DEATH(EnterHolding(GetParam().enter), std::string(GetParam().report) + " while holding the lock \"the book\"");
}

TEST_P(ModalEntryTest, RunsWithNoLockHeld) {
    platform::EnsureApplication();
    platform::SetMessageBoxHook([](const CString&, const CString&, UINT) { return IDOK; });
    platform::SetModalDialogHook([](CWnd* pDialog) { pDialog->SendMessage(WM_COMMAND, IDCANCEL, 0); });
    platform::SetPopupMenuHook([](HMENU, UINT, POINT, HWND) -> UINT { return 0; });
    CRankedMutex released { 7, "the book" };
    { CSingleLock lock(&released, TRUE); }
    GetParam().enter();
    SUCCEED();
}

INSTANTIATE_TEST_SUITE_P(Entries, ModalEntryTest, ::testing::Values(
    ModalEntryCase{"MessageBox", [] {
        platform::SetMessageBoxHook([](const CString&, const CString&, UINT) { return IDOK; });
        AfxMessageBox("?");
    }, "MessageBox"},
    ModalEntryCase{"DoModal", [] {
        platform::SetModalDialogHook([](CWnd* pDialog) { pDialog->SendMessage(WM_COMMAND, IDCANCEL, 0); });
        CDialog dialog(0x7FF0);
        dialog.DoModal();
    }, "DoModal"},
    ModalEntryCase{"TrackPopupMenu", [] {
        platform::SetPopupMenuHook([](HMENU, UINT, POINT, HWND) -> UINT { return 0; });
        HMENU menu = ::CreatePopupMenu();
        ::TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr);
        ::DestroyMenu(menu);
    }, "TrackPopupMenu"},
    ModalEntryCase{"NestedPump", [] { platform::PumpUntil([] { return true; }, 0); }, "a nested message loop"},
    ModalEntryCase{"PeekMessage", [] {
        MSG msg;
        ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    }, "PeekMessage"}),
    [](const auto& info) { return std::string(info.param.name); });

// A worker that waits for the GUI thread must hold nothing the GUI thread may be waiting for.
TEST(ModalEntry, SendMessageFromAWorkerStopsWhileALockIsHeld) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    platform::EnsureApplication();
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "target", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    const HWND hWnd = wnd.GetSafeHwnd();
    EXPECT_DEATH(std::thread([hWnd] {
                     CRankedMutex held { 7, "the book" };
                     CSingleLock lock(&held, TRUE);
                     ::SendMessage(hWnd, WM_NULL, 0, 0);
                 }).join(),
                 "SendMessage to the GUI thread while holding the lock \"the book\"");
    wnd.DestroyWindow();
}

#endif
