/*
 * Runs the Qt event loop on behalf of the program. EnsureApplication builds the application object
 * once and then runs the setups collected by AddApplicationSetup; the pumping calls go through it
 * first, so they work in tests and tools too. Each pumping call holds a PumpScope, which counts
 * nesting. The thread checks rest on two per-thread caches filled on demand.
 */
#include "platform/core/EventLoop.h"
#include "platform/core/Sync.h"
#include "platform/core/detail/CurrentThread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

// A function-local static is built on first use, so setups registered while other globals are
// still being constructed find a live list.
std::vector<void (*)()>& Setups() {
    static std::vector<void (*)()> setups;
    return setups;
}

int g_pumpDepth = 0;  // GUI thread

}  // namespace

namespace detail {

[[gnu::tls_model("initial-exec")]] thread_local constinit QThread* t_currentQThread = nullptr;

QThread* LookUpQThread() {
    t_currentQThread = QThread::currentThread();
    return t_currentQThread;
}

// -1 means not asked yet, 0 another thread, 1 the GUI thread. AskGuiThread leaves it at -1 while
// no application exists, so an early question is not remembered.
[[gnu::tls_model("initial-exec")]] thread_local constinit signed char t_onGuiThread = -1;

bool AskGuiThread() {
    auto* app = QCoreApplication::instance();
    if (!app) return false;
    t_onGuiThread = CurrentQThread() == app->thread() ? 1 : 0;
    return t_onGuiThread > 0;
}

void AddApplicationSetup(void (*setup)()) { Setups().push_back(setup); }

PumpScope::PumpScope() {
    CheckNoLockHeld("a nested message loop");
    ++g_pumpDepth;
}
PumpScope::~PumpScope() { --g_pumpDepth; }
int PumpScope::Depth() { return g_pumpDepth; }

}  // namespace detail

void EnsureApplication(int& argc, char** argv) {
    if (QCoreApplication::instance()) return;
    new QApplication(argc, argv);  // lives for the process, as the Windows module does
    for (auto setup : Setups()) setup();
}

void EnsureApplication() {
    static int argc = 1;
    static char arg0[] = "Lirano";
    static char* argv[] = {arg0, nullptr};
    EnsureApplication(argc, argv);
}

void ProcessPendingEvents(int maxWaitMs) {
    EnsureApplication();
    detail::PumpScope pump;
    if (maxWaitMs > 0) {
        // The timed overload returns at once when nothing is queued; a timer bounds the wait.
        QTimer wake;
        // The timer's own event ends the blocking wait below when nothing else arrives within
        // maxWaitMs.
        wake.setSingleShot(true);
        wake.start(maxWaitMs);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitForEvents() {
    EnsureApplication();
    detail::PumpScope pump;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    EnsureApplication();
    detail::PumpScope pump;
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        qint64 left = timeoutMs - timer.elapsed();
        // One last question after the deadline, so a condition met during the final round still
        // counts as success.
        if (left <= 0) return done();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, (int)std::min<qint64>(left, 20));
    }
    return true;
}

bool IsGuiThread() { return detail::OnGuiThread(); }

bool IsOffGuiThread() { return QCoreApplication::instance() && !detail::OnGuiThread(); }

bool CheckGuiThread(const char* call) {
    if (detail::OnGuiThread() || !QCoreApplication::instance()) return true;
    fprintf(stderr, "lirano: %s called outside the GUI thread; refused\n", call);
#ifndef NDEBUG
    abort();
#endif
    return false;
}

}  // namespace platform
