#include "platform/core/EventLoop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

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
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, maxWaitMs);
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
