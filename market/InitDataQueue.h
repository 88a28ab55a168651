#pragma once
// The complete replies the frame takes while the link goes on receiving: the stock and futures
// replies of the initial data are built on a thread of the queue's own (CInitDataBuild), one
// after the other, so that the link reads the next reply meanwhile, and any reply that comes
// while one is taken waits behind it: the frame handles the replies in the order they came (a
// quote push after the stock reply needs its table). A build that ends posts the message to the
// window; its handler calls HandleBuilt. A reply long enough to come in parts is taken from its
// first part on: its build begins while the link still receives it.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "link/VmTcp.h"
#include "market/InitData.h"
#include "platform/core/LargeBlock.h"
#include "platform/core/Types.h"

class CInitDataQueue {
public:
    CInitDataQueue() = default;
    // Waits for the builds still running; the replies taken are not handled.
    ~CInitDataQueue();
    CInitDataQueue(const CInitDataQueue&) = delete;
    CInitDataQueue& operator=(const CInitDataQueue&) = delete;

    // Starts the thread that builds the replies unless it runs already. Called before the
    // requests go: a thread started at a reply's first part ran only a while after it (a new
    // thread waits its turn for a core), one that sleeps until then is woken at once.
    void StartBuilder();
    // Takes a copy of a complete reply unless it may be handled at once: a stock or futures reply
    // of the initial data is built on a thread, any other reply waits while one is taken. False:
    // nothing was taken (the caller handles the reply itself).
    bool Take(const VMNotifyData& reply, HWND hNotify, UINT message);
    // A part of a reply on its way (VMN_DATA_PART): a stock or futures reply of the initial data
    // is taken from its first part on, its build begun, and each part after goes to it; Take
    // then ends it with its last bytes.
    void TakePart(const VMNotifyData& part, HWND hNotify, UINT message);
    // The reply on its way will not be completed (the link closed): its build is given up.
    void AbandonPartReply();
    // Hands each reply whose build is done to `handle`, in order, up to the first one still
    // building: its record, whose data is the copy taken, and its build (null for a reply that
    // waited). A reply's cache file is written after it is handled, once no build is left.
    void HandleBuilt(const std::function<void(const VMNotifyData&, CInitDataBuild*)>& handle);
    bool IsEmpty() const { return m_Pending.empty(); }

private:
    struct Pending;
    // Hands the build of a reply to the builder, which posts the message when it ends; false
    // when no thread is to be had.
    bool StartBuild(Pending* p, HWND hNotify, UINT message);
    void RunBuilder();
    void WriteHandledCaches();

    struct Pending {
        VMNotifyData record {};
        std::unique_ptr<CInitDataBuild> build;  // the initial data it builds, or none
        platform::CLargeBytes bytes;            // a reply that waits (the build holds its own)
        std::atomic<bool> done { false };
    };
    struct Job {
        Pending* pending;
        HWND hNotify;
        UINT message;
    };

    std::deque<std::unique_ptr<Pending>> m_Pending;
    Pending* m_pPartReply { nullptr };  // the last of m_Pending while its parts come
    std::vector<std::unique_ptr<CInitDataBuild>> m_Handled;  // their cache files not written yet
    bool m_bHandling { false };

    // The builder and its jobs, in the order the replies came; a reply's parts may still come
    // while it builds (the last job alone).
    std::thread m_Builder;
    CBuildHelper m_Helper;  // the builds' second thread
    std::mutex m_JobsLock;
    std::condition_variable m_JobsWake, m_JobEnded;
    std::deque<Job> m_Jobs;
    const Pending* m_pBuilding { nullptr };
    bool m_bStopBuilder { false };
};
