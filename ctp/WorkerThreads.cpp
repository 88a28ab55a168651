#include "ctp/WorkerThreads.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace ctplink {

struct WorkerRun {
    std::mutex lock;
    std::condition_variable done;
    bool finished { false };
    std::thread::id id;
};

namespace {

constexpr int kWorkerIdleMs = 10000;

struct KeptThread {
    std::thread::id id;
    std::condition_variable wake;
    std::function<void()> work;  // handed over under the pool's lock
    std::shared_ptr<WorkerRun> run;
};

struct KeptThreads {
    std::mutex lock;
    std::vector<KeptThread*> idle;
};

// Never destroyed: idle threads may still wait on it while the process ends.
KeptThreads& Kept() {
    static KeptThreads* kept = new KeptThreads;
    return *kept;
}

void RunKept(KeptThread* t) {
    KeptThreads& kept = Kept();
    std::unique_lock<std::mutex> hold(kept.lock);
    for (;;) {
        std::function<void()> work = std::move(t->work);
        std::shared_ptr<WorkerRun> run = std::move(t->run);
        t->work = nullptr;
        hold.unlock();
        work();
        work = nullptr;
        // Kept before the join returns: the next API object made after a release takes this one.
        hold.lock();
        kept.idle.push_back(t);
        {
            std::lock_guard<std::mutex> finished(run->lock);
            run->finished = true;
        }
        run->done.notify_all();
        run.reset();
        if (!t->wake.wait_for(hold, std::chrono::milliseconds(kWorkerIdleMs), [t] { return t->work != nullptr; })) {
            kept.idle.erase(std::find(kept.idle.begin(), kept.idle.end(), t));
            hold.unlock();
            delete t;
            return;
        }
    }
}

}  // namespace

CWorkerThread::CWorkerThread(std::function<void()> work) : m_run(std::make_shared<WorkerRun>()) {
    KeptThreads& kept = Kept();
    std::unique_lock<std::mutex> hold(kept.lock);
    if (!kept.idle.empty()) {
        KeptThread* t = kept.idle.back();
        kept.idle.pop_back();
        t->work = std::move(work);
        t->run = m_run;
        m_run->id = t->id;
        hold.unlock();
        t->wake.notify_one();
        return;
    }
    auto* t = new KeptThread;
    t->work = std::move(work);
    t->run = m_run;
    // The thread waits for the pool's lock before it looks at what it was given.
    std::thread thread([t] { RunKept(t); });
    t->id = m_run->id = thread.get_id();
    thread.detach();
}

std::thread::id CWorkerThread::get_id() const { return m_run ? m_run->id : std::thread::id(); }

void CWorkerThread::join() {
    const std::shared_ptr<WorkerRun> run = std::move(m_run);
    if (!run) return;
    std::unique_lock<std::mutex> hold(run->lock);
    run->done.wait(hold, [&] { return run->finished; });
}

}  // namespace ctplink
