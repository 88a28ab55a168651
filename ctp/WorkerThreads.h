#pragma once
// The library's threads: an API object's thread and its flow writer run on threads that are kept
// a while after their work returns, so that the next API object (a login tried again, the next
// account of a group) takes them instead of starting and ending threads of its own. A kept
// thread ends after some seconds without work.
#include <functional>
#include <memory>
#include <thread>

namespace ctplink {

struct WorkerRun;

// One piece of work on a kept thread, used as a std::thread is: joined, or detached.
class CWorkerThread {
public:
    CWorkerThread() = default;
    explicit CWorkerThread(std::function<void()> work);
    bool joinable() const { return m_run != nullptr; }
    // The thread the work runs on.
    std::thread::id get_id() const;
    // Waits until the work has returned and what it held is gone.
    void join();
    void detach() { m_run.reset(); }

private:
    std::shared_ptr<WorkerRun> m_run;
};

}  // namespace ctplink
