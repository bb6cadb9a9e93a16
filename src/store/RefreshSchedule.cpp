#include "store/RefreshSchedule.h"

#include <QDateTime>
#include <QTimer>
#include <algorithm>

namespace quorvane {

RefreshSchedule::RefreshSchedule(std::function<void()> tick) : m_tick(std::move(tick)) {}

RefreshSchedule::~RefreshSchedule() = default;

void RefreshSchedule::start()
{
    schedule(m_period, false);
    m_waitingForService = false;
}

void RefreshSchedule::stop()
{
    m_waitingForService = false;
    if (m_timer) {
        // A tick can end in a sign-out or a new timer before its own emission has returned.
        m_timer->stop();
        m_timer.release()->deleteLater();
    }
}

void RefreshSchedule::schedule(std::chrono::milliseconds interval, bool once)
{
    if (m_timer) {
        m_timer->stop();
        m_timer.release()->deleteLater();
    }
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(once);
    timer->setInterval(interval);
    timer->setTimerType(Qt::CoarseTimer);
    // The timer dies with the schedule, so it never fires into one that is gone.
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this] { fire(); });
    timer->start();
    m_timer = std::move(timer);
}

void RefreshSchedule::fire()
{
    if (m_waitingForService) {
        start();
    }
    m_tick();
}

void RefreshSchedule::waitForService(const RetryHint& hint)
{
    const qint64 now = m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
    schedule(waitFor(hint, now, m_period), true);
    m_waitingForService = true;
    m_wait.advance();
}

void RefreshSchedule::answered(const AnswerGuard::Ticket& ticket)
{
    // The service answers again: a manual refresh during a wait ends it.
    if (m_waitingForService && ticket.isCurrent()) {
        start();
    }
}

std::chrono::milliseconds RefreshSchedule::waitFor(const RetryHint& hint, qint64 nowMs,
                                                   std::chrono::milliseconds period)
{
    qint64 wait = period.count();
    if (hint.afterSeconds) {
        const qint64 seconds = std::max<qint64>(*hint.afterSeconds, 0);
        wait = seconds >= longestWait.count() / 1000 ? longestWait.count() : seconds * 1000;
    } else if (hint.atMs) {
        wait = *hint.atMs - std::min(nowMs, *hint.atMs);
    }
    return std::chrono::milliseconds(
        std::clamp<qint64>(wait, period.count(), std::max(period, longestWait).count()));
}

} // namespace quorvane
