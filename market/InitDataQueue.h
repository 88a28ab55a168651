#pragma once
// The complete replies the frame takes while the link goes on receiving: the stock and futures
// replies of the initial data are built on threads of their own (CInitDataBuild), so that the
// link reads the next reply meanwhile, and any reply that comes while one is taken waits behind
// it: the frame handles the replies in the order they came (a quote push after the stock reply
// needs its table). A build that ends posts the message to the window; its handler calls
// HandleBuilt. A reply long enough to come in parts is taken from its first part on: its build
// begins while the link still receives it.
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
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
    // Starts the build of a reply on a thread of its own that posts the message when it ends;
    // false when no thread is to be had.
    static bool StartWorker(Pending* p, HWND hNotify, UINT message);
    void WriteHandledCaches();
    void JoinEnded();

    struct Pending {
        VMNotifyData record {};
        std::unique_ptr<CInitDataBuild> build;  // the initial data it builds, or none
        platform::CLargeBytes bytes;            // a reply that waits (the build holds its own)
        std::thread worker;
        std::atomic<bool> done { false };
    };

    std::deque<std::unique_ptr<Pending>> m_Pending;
    Pending* m_pPartReply { nullptr };  // the last of m_Pending while its parts come
    std::vector<std::unique_ptr<CInitDataBuild>> m_Handled;  // their cache files not written yet
    std::vector<std::thread> m_Ended;  // the threads of builds handled
    bool m_bHandling { false };
};
