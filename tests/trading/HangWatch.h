#pragma once
// A watchdog for tests whose threads could deadlock: threads stuck on each other's locks can be
// neither joined nor cancelled, so when the watched scope has not ended within the limit the
// process ends as a failed test, naming what hung, instead of holding the suite until its
// time-out. The limit is far above what the scope takes on a loaded machine: it tells a hang
// from a slow run, it measures nothing.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class CHangWatch {
public:
    explicit CHangWatch(std::string what, int nSeconds = 120) : m_what(std::move(what)) {
        m_thread = std::thread([this, nSeconds] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_cv.wait_for(lock, std::chrono::seconds(nSeconds), [this] { return m_bDone; })) return;
            std::fprintf(stderr, "HANG: %s did not finish within %d s; the threads are deadlocked\n", m_what.c_str(), nSeconds);
            std::fflush(stderr);
            std::_Exit(3);
        });
    }
    ~CHangWatch() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bDone = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    CHangWatch(const CHangWatch&) = delete;
    CHangWatch& operator=(const CHangWatch&) = delete;

private:
    std::string m_what;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bDone { false };
    std::thread m_thread;
};
