#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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
