/*
 * Waits on events and, in builds with lock checks, stops a thread that takes ranked mutexes out of
 * order. An event is one flag under a mutex, with a condition variable to wake its waiters. The
 * checks rest on a thread-local list of held mutexes: Lock searches it and adds to it, Unlock
 * takes entries out, and CheckNoLockHeld stops the program unless it is empty. A thread sees just
 * its own list, so the list needs no lock.
 */
#include "platform/core/Sync.h"

#include "platform/core/Clock.h"

BOOL CEvent::SetEvent() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_bSet = true;
    }
    m_cv.notify_all();
    return TRUE;
}

BOOL CEvent::ResetEvent() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_bSet = false;
    return TRUE;
}

BOOL CEvent::Lock(DWORD timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto set = [this] { return m_bSet; };
    // Asked only when the wait would block: an event already set is taken without moving the fake
    // clock.
    if (!set() && timeoutMs != INFINITE && platform::detail::SleepOnFakeClock(timeoutMs)) return FALSE;
    if (timeoutMs == INFINITE) m_cv.wait(lock, set);
    else if (!m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), set)) return FALSE;
    // Still under m_mutex, so of the waiters woken together one takes an automatic event and the
    // others find it clear and wait on.
    if (!m_bManualReset) m_bSet = false;
    return TRUE;
}

#if LIRANO_LOCK_CHECKS

#include <cstdio>
#include <cstdlib>

namespace {

// The ranked mutexes this thread holds, oldest first, each with its count of nested takes.
struct HeldRankedLock {
    const CRankedMutex* pMutex;
    int nCount;
};
constexpr int kMaxHeldLocks = 32;
thread_local HeldRankedLock t_heldLocks[kMaxHeldLocks];
thread_local int t_nHeldLocks = 0;

HeldRankedLock* FindHeldLock(const CRankedMutex* pMutex) {
    for (int i = 0; i < t_nHeldLocks; ++i)
        if (t_heldLocks[i].pMutex == pMutex) return &t_heldLocks[i];
    return nullptr;
}

[[noreturn]] void StopOnLockMisuse(const char* pszWhat) {
    std::fprintf(stderr, "lirano: %s\n", pszWhat);
    std::fflush(stderr);
    std::abort();
}

}  // namespace

BOOL CRankedMutex::Lock(DWORD timeoutMs) {
    if (HeldRankedLock* pHeld = FindHeldLock(this)) {
        if (!CMutex::Lock(timeoutMs)) return FALSE;
        ++pHeld->nCount;
        return TRUE;
    }
    // Checked before blocking, so a wrong order shows even when no deadlock would follow. Equal
    // ranks fail too: while rank 20 is held, only 21 and up pass.
    for (int i = 0; i < t_nHeldLocks; ++i) {
        const CRankedMutex* pHeld = t_heldLocks[i].pMutex;
        if (pHeld->Rank() < m_nRank) continue;
        char text[256];
        std::snprintf(text, sizeof text, "lock order: taking \"%s\" (rank %d) while holding \"%s\" (rank %d)", m_pszName, m_nRank,
                      pHeld->Name(), pHeld->Rank());
        StopOnLockMisuse(text);
    }
    if (t_nHeldLocks == kMaxHeldLocks) StopOnLockMisuse("lock order: too many locks held at once");
    if (!CMutex::Lock(timeoutMs)) return FALSE;
    // Recorded only once taken; a wait that timed out leaves no entry.
    t_heldLocks[t_nHeldLocks++] = HeldRankedLock { this, 1 };
    return TRUE;
}

BOOL CRankedMutex::Unlock() {
    HeldRankedLock* pHeld = FindHeldLock(this);
    if (!pHeld) StopOnLockMisuse("lock order: a ranked mutex released by a thread that does not hold it");
    if (--pHeld->nCount == 0) {
        // Released in any order: the later entries move down.
        for (HeldRankedLock* p = pHeld; p + 1 < t_heldLocks + t_nHeldLocks; ++p) *p = p[1];
        --t_nHeldLocks;
    }
    return CMutex::Unlock();
}

namespace platform {

void CheckNoLockHeld(const char* pszCall) {
    if (t_nHeldLocks == 0) return;
    char text[256];
    std::snprintf(text, sizeof text, "%s while holding the lock \"%s\": what runs meanwhile may wait for that lock", pszCall,
                  t_heldLocks[t_nHeldLocks - 1].pMutex->Name());
    StopOnLockMisuse(text);
}

}  // namespace platform

#endif
