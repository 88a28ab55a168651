/*
 * Filters paint and expose events at the application object, which Qt asks before the receiver,
 * and flushes deferred deletions on request.
 */
#include "tests/fuzz/FuzzNoPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace {

class CNoPaintFilter : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* pEvent) override {
        switch (pEvent->type()) {
        case QEvent::Paint:
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::Expose:
            // True ends delivery here, so the receiver's own handler never runs.
            return true;
        default:
            return false;
        }
    }
};

}  // namespace

// Call after the application is created; instance() is null before that.
void StopFuzzPainting() {
    // Lives as long as the application it watches.
    QCoreApplication::instance()->installEventFilter(new CNoPaintFilter);
}

// A null receiver covers all the calling thread's objects; other posted events stay queued.
void DeleteFuzzDeferred() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
