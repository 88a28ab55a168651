#include "platform/core/EventLoop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include "platform/controls/detail/ControlImpl.h"

namespace platform {

void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char arg0[] = "Lirano";
    static char* argv[] = {arg0, nullptr};
    new QApplication(argc, argv);  // lives for the process, as the Windows module does
    detail::ApplyClassicDesktop();
}

void ProcessPendingEvents(int maxWaitMs) {
    EnsureApplication();
    if (maxWaitMs > 0) {
        // The timed overload returns at once when nothing is queued; a timer bounds the wait.
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(maxWaitMs);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    EnsureApplication();
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0) return done();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, (int)std::min<qint64>(left, 20));
    }
    return true;
}

bool IsGuiThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}  // namespace platform
