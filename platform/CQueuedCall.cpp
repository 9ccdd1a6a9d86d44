#include "CQueuedCall.h"

#include <QCoreApplication>
#include <QMetaObject>

std::shared_ptr<CQueuedCall> CQueuedCall::Make(std::function<void()> call) {
    return std::shared_ptr<CQueuedCall>(new CQueuedCall(std::move(call)));
}

void CQueuedCall::Request() {
    if (pending.exchange(true))
        return; // one is on its way
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [self = shared_from_this()] { self->Run(); },
        Qt::QueuedConnection);
}

void CQueuedCall::Run() {
    // Cleared first: what is asked for while the call runs brings it once more.
    pending.store(false);
    if (call)
        call();
}
