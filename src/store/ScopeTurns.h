#pragma once

#include "model/Scope.h"

#include <QList>
#include <QtGlobal>
#include <chrono>
#include <optional>
#include <vector>

namespace quorvane {

// Whose first page to ask for next when several scopes are polled at once, within the request
// budget of docs/all-teams.md: each scope every periodFor(N), the requests spread evenly over the
// period one at a time, a scope with a request still out passed over, a failing scope slowed on
// its own, a refused one left out, and all of them held while the service asks to wait.
//
// Times are milliseconds on the caller's clock; nothing here starts a timer.
class ScopeTurns
{
public:
    static constexpr std::chrono::milliseconds basePeriod{10'000};
    // The slowest a failing scope is asked for.
    static constexpr std::chrono::milliseconds longestPeriod{5 * 60'000};

    // 10 s x ceil(sqrt(scopes)): fewer requests per scope as scopes grow, a total that grows
    // only with the square root.
    [[nodiscard]] static std::chrono::milliseconds periodFor(int scopes);

    // Replaces the scopes, in the order they take turns. A scope that stays keeps its state; a
    // new one is due at once, after the ones already due.
    void setScopes(const QList<Scope>& scopes, qint64 nowMs);
    [[nodiscard]] QList<Scope> scopes() const;

    // The scope to ask now, marked as asked: one never asked at once, else the longest overdue of
    // those due, at most one a slot; none while every scope is waiting, out, refused or held.
    std::optional<Scope> take(qint64 nowMs);
    // The earliest time take() can hand out a scope; none when no scope can be asked at all.
    [[nodiscard]] std::optional<qint64> nextAt(qint64 nowMs) const;

    // The answer of a scope taken: its period is the budget's again.
    void succeeded(const Scope& scope, qint64 nowMs);
    // A failure that concerns this scope alone: its period doubles, up to longestPeriod.
    void failed(const Scope& scope, qint64 nowMs);
    // A 403: left out until setScopes() names it again after forgetRefusals().
    void refused(const Scope& scope);
    [[nodiscard]] QList<Scope> refusedScopes() const;
    // Asks the refused scopes again from the next teams refresh on.
    void forgetRefusals();
    // The service asked to wait (429, 503 with Retry-After): nothing is handed out before untilMs.
    void holdAll(qint64 untilMs);
    [[nodiscard]] bool isHeld(qint64 nowMs) const { return nowMs < m_heldUntil; }
    // Few requests left in the service's window: periods double until untilMs.
    void slowDownUntil(qint64 untilMs) { m_slowUntil = std::max(m_slowUntil, untilMs); }

    // The spacing of two requests: the period over the scopes that are asked.
    [[nodiscard]] qint64 slotMs(qint64 nowMs) const;

private:
    struct Turn
    {
        Scope scope;
        qint64 dueAt = 0;
        qint64 lastAskedAt = -1;
        qint64 periodMs = 0; // 0: the budget's
        bool out = false;
        bool isRefused = false;
    };

    [[nodiscard]] qint64 periodOf(const Turn& turn, qint64 nowMs) const;
    [[nodiscard]] int askable() const;
    Turn* find(const Scope& scope);

    std::vector<Turn> m_turns;
    qint64 m_heldUntil = 0;
    qint64 m_slowUntil = 0;
    qint64 m_lastTakenAt = -1;
};

} // namespace quorvane
