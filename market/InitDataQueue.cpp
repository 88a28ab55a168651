#include "market/InitDataQueue.h"

#include <new>
#include <system_error>

#include "platform/core/Unaligned.h"
#include "platform/wm/Wnd.h"

CInitDataQueue::~CInitDataQueue() {
    for (auto& pending : m_Pending)
        if (pending->worker.joinable()) pending->worker.join();
}

bool CInitDataQueue::Take(const VMNotifyData& reply, HWND hNotify, UINT message) {
    if (!reply.data || reply.total < 2) return false;
    const WORD type = platform::ReadU16(reply.data);
    const bool build = type == INIT_STOCK_REPLY || type == INIT_FUTURES_REPLY;
    if (!build && m_Pending.empty()) return false;
    Pending* p = nullptr;
    try {
        auto pending = std::make_unique<Pending>();
        platform::CLargeBytes bytes(reply.data, (size_t)reply.total);
        pending->record = reply;
        pending->record.data = (const BYTE*)bytes.data();
        if (build) pending->build = std::make_unique<CInitDataBuild>(std::move(bytes));
        else pending->bytes = std::move(bytes);
        p = pending.get();
        m_Pending.push_back(std::move(pending));
    } catch (const std::bad_alloc&) {
        // Nothing to keep it in: handled at once, though replies before it still wait.
        return false;
    }
    if (!build) {
        p->done = true;
        return true;
    }
    try {
        p->worker = std::thread([p, hNotify, message] {
            p->build->Build();
            p->done.store(true, std::memory_order_release);
            ::PostMessage(hNotify, message, 0, 0);
        });
    } catch (const std::system_error&) {
        // No thread to be had: built here, handled at its turn all the same.
        p->build->Build();
        p->done = true;
        ::PostMessage(hNotify, message, 0, 0);
    }
    return true;
}

void CInitDataQueue::HandleBuilt(const std::function<void(const VMNotifyData&, CInitDataBuild*)>& handle) {
    // A reply whose handling opens a box runs the message loop: a later build's message then
    // waits for the loop here, which keeps the order.
    if (m_bHandling) return;
    m_bHandling = true;
    while (!m_Pending.empty() && m_Pending.front()->done.load(std::memory_order_acquire)) {
        std::unique_ptr<Pending> pending = std::move(m_Pending.front());
        m_Pending.pop_front();
        if (pending->worker.joinable()) pending->worker.join();
        handle(pending->record, pending->build.get());
        if (pending->build) pending->build->WriteCacheLater();
    }
    m_bHandling = false;
}
