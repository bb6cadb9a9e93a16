#include "views/navigation/DelayedSteps.h"

#include <QTimer>

namespace quorvane {

DelayedSteps::DelayedSteps(QObject* parent) : QObject(parent) {}

void DelayedSteps::after(int ms, const QJSValue& step)
{
    if (!step.isCallable()) {
        return;
    }
    ++m_pending;
    // Precise, so a step due in 200 ms does not run at 190.
    QTimer::singleShot(ms, Qt::PreciseTimer, this, [this, step]() mutable {
        --m_pending;
        step.call();
    });
}

} // namespace quorvane
