#include "market/InitDataQueue.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

#include "platform/core/Unaligned.h"
#include "platform/wm/Wnd.h"

CInitDataQueue::~CInitDataQueue() {
    AbandonPartReply();
    if (m_Builder.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_JobsLock);
            m_bStopBuilder = true;
        }
        m_JobsWake.notify_one();
        m_Builder.join();  // once the builds taken have ended
    }
    WriteHandledCaches();
}

void CInitDataQueue::StartBuilder() {
    m_Helper.Start();
    if (m_Builder.joinable()) return;
    try {
        m_Builder = std::thread([this] { RunBuilder(); });
    } catch (const std::system_error&) {
        // Tried again at the next build.
    }
}

void CInitDataQueue::RunBuilder() {
    std::unique_lock<std::mutex> lock(m_JobsLock);
    for (;;) {
        m_JobsWake.wait(lock, [this] { return m_bStopBuilder || !m_Jobs.empty(); });
        if (m_Jobs.empty()) return;  // stopping
        const Job job = m_Jobs.front();
        m_Jobs.pop_front();
        m_pBuilding = job.pending;
        lock.unlock();
        job.pending->build->Build(&m_Helper);
        job.pending->done.store(true, std::memory_order_release);
        ::PostMessage(job.hNotify, job.message, 0, 0);
        lock.lock();
        m_pBuilding = nullptr;
        m_JobEnded.notify_all();
    }
}

bool CInitDataQueue::Take(const VMNotifyData& reply, HWND hNotify, UINT message) {
    if (m_pPartReply) {
        Pending* p = std::exchange(m_pPartReply, nullptr);
        CInitDataBuild& build = *p->build;
        if (reply.data && (size_t)reply.total == build.Length() && reply.total >= 2 &&
            platform::ReadU16(reply.data) == platform::ReadU16(build.Bytes())) {
            build.Receive(reply.data, (size_t)reply.total);
            p->record = reply;
            p->record.data = build.Bytes();
            return true;
        }
        // Not the reply whose parts came.
        m_pPartReply = p;
        AbandonPartReply();
    }
    if (!reply.data || reply.total < 2) return false;
    const WORD type = platform::ReadU16(reply.data);
    const bool build = IsBuiltAhead(type);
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
    } else if (!StartBuild(p, hNotify, message)) {
        // No thread to be had: built here, handled at its turn all the same.
        p->build->Build();
        p->done = true;
        ::PostMessage(hNotify, message, 0, 0);
    }
    return true;
}

bool CInitDataQueue::StartBuild(Pending* p, HWND hNotify, UINT message) {
    StartBuilder();
    if (!m_Builder.joinable()) return false;
    {
        std::lock_guard<std::mutex> lock(m_JobsLock);
        m_Jobs.push_back(Job { p, hNotify, message });
    }
    m_JobsWake.notify_one();
    return true;
}

void CInitDataQueue::TakePart(const VMNotifyData& part, HWND hNotify, UINT message) {
    if (!part.data || part.done < 2 || part.total <= 0) return;
    // Parts of another reply than the one taken: that one will not be completed.
    if (m_pPartReply && ((size_t)part.total != m_pPartReply->build->Length() ||
                         (size_t)part.done < m_pPartReply->build->Received()))
        AbandonPartReply();
    if (!m_pPartReply) {
        const WORD type = platform::ReadU16(part.data);
        if (!IsBuiltAhead(type)) return;
        try {
            auto pending = std::make_unique<Pending>();
            // The build reads the reply where the link receives it, when the link's block can be
            // shared; else it copies each part.
            platform::CLargeBytes block = platform::CLargeBytes::Share(part.data, (size_t)part.total);
            pending->build = block.size() ? std::make_unique<CInitDataBuild>(std::move(block), (size_t)part.done)
                                          : std::make_unique<CInitDataBuild>((size_t)part.total);
            m_Pending.push_back(std::move(pending));
        } catch (const std::bad_alloc&) {
            return;  // taken whole at its end, if at all
        }
        m_pPartReply = m_Pending.back().get();
        m_pPartReply->build->Receive(part.data, (size_t)part.done);
        // Without a thread to wait for the bytes, the reply is built when they are all there.
        if (!StartBuild(m_pPartReply, hNotify, message)) {
            m_Pending.pop_back();
            m_pPartReply = nullptr;
        }
        return;
    }
    m_pPartReply->build->Receive(part.data, (size_t)part.done);
}

void CInitDataQueue::AbandonPartReply() {
    if (!m_pPartReply) return;
    m_pPartReply->build->Abandon();
    {
        // Not built at all when it still waits its turn; a build that runs returns at once.
        std::unique_lock<std::mutex> lock(m_JobsLock);
        for (auto it = m_Jobs.begin(); it != m_Jobs.end();)
            it = it->pending == m_pPartReply ? m_Jobs.erase(it) : it + 1;
        m_JobEnded.wait(lock, [this] { return m_pBuilding != m_pPartReply; });
    }
    m_pPartReply = nullptr;
    m_Pending.pop_back();
}

void CInitDataQueue::HandleBuilt(const std::function<void(const VMNotifyData&, CInitDataBuild*)>& handle) {
    // A reply whose handling opens a box runs the message loop: a later build's message then
    // waits for the loop here, which keeps the order.
    if (m_bHandling) return;
    m_bHandling = true;
    while (!m_Pending.empty() && m_Pending.front()->done.load(std::memory_order_acquire)) {
        std::unique_ptr<Pending> pending = std::move(m_Pending.front());
        m_Pending.pop_front();
        handle(pending->record, pending->build.get());
        if (pending->build) m_Handled.push_back(std::move(pending->build));
    }
    // The cache files are written once no build is left: the writer would take turns with the
    // builds still running.
    if (std::none_of(m_Pending.begin(), m_Pending.end(), [](const auto& p) { return p->build != nullptr; })) WriteHandledCaches();
    m_bHandling = false;
}

void CInitDataQueue::WriteHandledCaches() {
    for (auto& build : m_Handled) build->WriteCacheLater();
    m_Handled.clear();
}
