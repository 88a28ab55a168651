#pragma once
// The lock shapes the trade code is written against: a mutex a thread may take again while it
// holds it (as a Windows mutex), waits with a time limit, and a scoped lock that may be taken
// later or released early.
//
// A ranked mutex has a place in one written lock order. Builds with LIRANO_LOCK_CHECKS (debug
// and sanitizer builds) keep, per thread, the ranked mutexes it holds: taking one ranked at or
// before a held one, or entering anything that runs the message loop (a box, a modal dialog, a
// popup menu, a nested pump) while one is held, stops the program naming the locks. Other builds
// keep nothing and check nothing.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/core/Types.h"

class CSyncObject {
public:
    virtual ~CSyncObject() = default;
    // TRUE when the lock was taken within timeoutMs (INFINITE waits for ever).
    virtual BOOL Lock(DWORD timeoutMs = INFINITE) = 0;
    virtual BOOL Unlock() = 0;
};

class CMutex : public CSyncObject {
public:
    CMutex() = default;
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    BOOL Lock(DWORD timeoutMs = INFINITE) override {
        if (timeoutMs == INFINITE) {
            m_mutex.lock();
            return TRUE;
        }
        return m_mutex.try_lock_for(std::chrono::milliseconds(timeoutMs)) ? TRUE : FALSE;
    }
    BOOL Unlock() override {
        m_mutex.unlock();
        return TRUE;
    }

private:
    std::recursive_timed_mutex m_mutex;
};

// Same behaviour under the other name the code uses for in-process locks.
class CCriticalSection : public CMutex {};

// A Windows event: once set it lets every waiter through until reset (manual reset) or the one
// waiter that takes it (automatic reset). A timed wait that would time out on the fake clock
// moves that clock by its time and returns at once, as Sleep does.
class LIRANO_EXPORT CEvent : public CSyncObject {
public:
    explicit CEvent(BOOL bInitiallyOwn = FALSE, BOOL bManualReset = FALSE)
        : m_bSet(bInitiallyOwn != FALSE), m_bManualReset(bManualReset != FALSE) {}
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    BOOL SetEvent();
    BOOL ResetEvent();
    // TRUE when the event was set within timeoutMs.
    BOOL Lock(DWORD timeoutMs = INFINITE) override;
    BOOL Unlock() override { return TRUE; }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bSet;
    bool m_bManualReset;
};

// A CMutex with a name and a rank: a thread holding it takes only mutexes of a higher rank
// (or this one again).
class LIRANO_EXPORT CRankedMutex : public CMutex {
public:
#if LIRANO_LOCK_CHECKS
    CRankedMutex(int nRank, const char* pszName) : m_nRank(nRank), m_pszName(pszName) {}
    BOOL Lock(DWORD timeoutMs = INFINITE) override;
    BOOL Unlock() override;
    int Rank() const { return m_nRank; }
    const char* Name() const { return m_pszName; }

private:
    int m_nRank;
    const char* m_pszName;
#else
    CRankedMutex(int, const char*) {}
#endif
};

namespace platform {

// Stops the program, naming the call and the lock, when the calling thread holds a ranked
// mutex: the message loop that the call runs may wait for that lock.
#if LIRANO_LOCK_CHECKS
LIRANO_EXPORT void CheckNoLockHeld(const char* pszCall);
#else
inline void CheckNoLockHeld(const char*) {}
#endif

}  // namespace platform

class CSingleLock {
public:
    explicit CSingleLock(CSyncObject* pObject, BOOL bInitialLock = FALSE) : m_pObject(pObject) {
        if (bInitialLock) Lock();
    }
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;
    ~CSingleLock() { Unlock(); }

    BOOL Lock(DWORD timeoutMs = INFINITE) {
        if (m_bLocked) return TRUE;
        m_bLocked = m_pObject && m_pObject->Lock(timeoutMs);
        return m_bLocked ? TRUE : FALSE;
    }
    BOOL Unlock() {
        if (!m_bLocked) return FALSE;
        m_bLocked = false;
        return m_pObject->Unlock();
    }
    BOOL IsLocked() const { return m_bLocked ? TRUE : FALSE; }
    // A condition_variable_any waits with it as with any lock.
    void lock() { Lock(); }
    void unlock() { Unlock(); }

private:
    CSyncObject* m_pObject;
    bool m_bLocked { false };
};
