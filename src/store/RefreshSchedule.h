#pragma once

#include "api/APIError.h"
#include "store/AnswerGuard.h"

#include <QtGlobal>
#include <chrono>
#include <functional>
#include <memory>

class QTimer;

namespace quorvane {

// When the store asks for the first page again: every period, or once after a wait the service
// asked for (a rate limit, an outage), after which the period resumes.
class RefreshSchedule
{
public:
    static constexpr std::chrono::milliseconds refreshPeriod{10'000};
    // The longest the store waits when the service asks it to.
    static constexpr std::chrono::milliseconds longestWait{15 * 60'000};

    // tick: what each firing runs; it must not be what keeps its owner usable.
    explicit RefreshSchedule(std::function<void()> tick);
    ~RefreshSchedule();
    RefreshSchedule(const RefreshSchedule&) = delete;
    RefreshSchedule& operator=(const RefreshSchedule&) = delete;

    // Replaces the timer by a new one that first fires one period from now.
    void start();
    void stop();
    // Runs what a firing runs: after a wait, the period resumes with this request.
    void fire();

    // The service asked for a pause: one firing after its Retry-After, else its X-RateLimit-Reset.
    void waitForService(const RetryHint& hint);
    // Taken before a first page is asked for; a success answered to it ends a wait the service asked
    // for, unless the request went out before the wait began (it says nothing about the wait).
    [[nodiscard]] AnswerGuard::Ticket ticket() { return m_wait.ticket(); }
    void answered(const AnswerGuard::Ticket& ticket);

    // How long to wait: Retry-After, else X-RateLimit-Reset against nowMs, never less than period
    // nor more than longestWait (a clock far off cannot stop polling for good).
    static std::chrono::milliseconds waitFor(const RetryHint& hint, qint64 nowMs,
                                             std::chrono::milliseconds period);

    [[nodiscard]] const QTimer* timer() const { return m_timer.get(); }
    [[nodiscard]] bool isWaitingForService() const { return m_waitingForService; }
    // The period of timers started from now on.
    void setPeriod(std::chrono::milliseconds period) { m_period = period; }
    // The wall clock (ms since the epoch) that X-RateLimit-Reset is read against.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

private:
    // Replaces the timer by one that fires every interval, or once.
    void schedule(std::chrono::milliseconds interval, bool once);

    std::function<void()> m_tick;
    std::unique_ptr<QTimer> m_timer;
    std::chrono::milliseconds m_period = refreshPeriod;
    std::function<qint64()> m_clock;
    bool m_waitingForService = false;
    // Moves on when a wait begins.
    AnswerGuard m_wait;
};

} // namespace quorvane
