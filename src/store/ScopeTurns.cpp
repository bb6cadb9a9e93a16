/*
 * Picks the next scope from per-scope due times and a few times shared by all scopes. take() marks
 * a scope as out and sets its next due time; the scope is then passed over until succeeded(),
 * failed() or refused() reports its answer. nextAt() reads the same state to tell the caller when
 * to try again, so its conditions have to stay in step with those of take().
 */
#include "store/ScopeTurns.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

std::chrono::milliseconds ScopeTurns::periodFor(int scopes)
{
    // Zero or fewer scopes count as one. One scope gives 10 s, four give 20 s, and five give 30 s
    // because the root, about 2.24, is rounded up.
    const int n = std::max(1, scopes);
    return basePeriod * int(std::ceil(std::sqrt(double(n))));
}

void ScopeTurns::setScopes(const QList<Scope>& scopes, qint64 nowMs)
{
    std::vector<Turn> turns;
    turns.reserve(size_t(scopes.size()));
    // The new list is built beside the old one because find() still searches m_turns. A kept turn
    // is copied whole, including its out mark, so a request on its way is not doubled.
    for (const Scope& scope : scopes) {
        if (const Turn* kept = find(scope))
            turns.push_back(*kept);
        else
            turns.push_back({scope, nowMs});
    }
    m_turns = std::move(turns);
}

QList<Scope> ScopeTurns::scopes() const
{
    QList<Scope> out;
    for (const Turn& turn : m_turns)
        out.append(turn.scope);
    return out;
}

int ScopeTurns::askable() const
{
    return int(std::count_if(m_turns.begin(), m_turns.end(), [](const Turn& t) { return !t.isRefused; }));
}

qint64 ScopeTurns::slotMs(qint64 nowMs) const
{
    // At least one, so that the division holds when every scope is refused. Four askable scopes
    // share 20 s in slots of 5 s, or 40 s in slots of 10 s during a slow-down.
    const int n = std::max(1, askable());
    const qint64 period = periodFor(n).count() * (nowMs < m_slowUntil ? 2 : 1);
    return period / n;
}

qint64 ScopeTurns::periodOf(const Turn& turn, qint64 nowMs) const
{
    const qint64 budget = periodFor(askable()).count();
    return std::max(budget, turn.periodMs) * (nowMs < m_slowUntil ? 2 : 1);
}

std::optional<Scope> ScopeTurns::take(qint64 nowMs)
{
    if (isHeld(nowMs))
        return std::nullopt;
    // A scope never asked is asked at once, so a new list fills in one go; the rest take turns.
    const bool slotPassed = m_lastTakenAt < 0 || nowMs - m_lastTakenAt >= slotMs(nowMs);
    Turn* best = nullptr;
    for (Turn& turn : m_turns) {
        if (turn.out || turn.isRefused || turn.dueAt > nowMs || (!slotPassed && turn.lastAskedAt >= 0))
            continue;
        // A scope never asked beats one asked before; between two of the same kind the earlier
        // dueAt wins. On a tie the first in the list stays, as the comparison is strict.
        const bool better = !best || (turn.lastAskedAt < 0 && best->lastAskedAt >= 0) ||
                            ((turn.lastAskedAt < 0) == (best->lastAskedAt < 0) && turn.dueAt < best->dueAt);
        if (better)
            best = &turn;
    }
    if (!best)
        return std::nullopt;
    best->out = true;
    best->lastAskedAt = nowMs;
    // Counted from when it was asked, so a slow answer does not stretch its period.
    best->dueAt = nowMs + periodOf(*best, nowMs);
    m_lastTakenAt = nowMs;
    return best->scope;
}

std::optional<qint64> ScopeTurns::nextAt(qint64 nowMs) const
{
    std::optional<qint64> earliest;
    for (const Turn& turn : m_turns) {
        if (!turn.out && !turn.isRefused)
            earliest = std::min(earliest.value_or(turn.dueAt), turn.dueAt);
    }
    if (!earliest)
        return std::nullopt;
    // A scope never asked does not wait for the slot in take(), so it must not wait for it here
    // either. The time returned may already have passed.
    const bool fresh = std::any_of(m_turns.begin(), m_turns.end(), [](const Turn& t) {
        return !t.out && !t.isRefused && t.lastAskedAt < 0;
    });
    qint64 at = std::max(*earliest, m_heldUntil);
    if (m_lastTakenAt >= 0 && !fresh)
        at = std::max(at, m_lastTakenAt + slotMs(nowMs));
    return at;
}

void ScopeTurns::succeeded(const Scope& scope, qint64 nowMs)
{
    Q_UNUSED(nowMs)
    if (Turn* turn = find(scope)) {
        turn->out = false;
        turn->periodMs = 0;
    }
}

void ScopeTurns::failed(const Scope& scope, qint64 nowMs)
{
    if (Turn* turn = find(scope)) {
        turn->out = false;
        // With a budget of 10 s, failures in a row give 20, 40, 80 and 160 s, then 300 s as the
        // limit. The due time only moves later, so a hold set meanwhile is kept.
        const qint64 budget = periodFor(askable()).count();
        turn->periodMs = std::min<qint64>(longestPeriod.count(), std::max(budget, turn->periodMs) * 2);
        turn->dueAt = std::max(turn->dueAt, nowMs + turn->periodMs);
    }
}

void ScopeTurns::refused(const Scope& scope)
{
    if (Turn* turn = find(scope)) {
        // The out mark is cleared here too, so that forgetRefusals() is enough to make the scope
        // askable again.
        turn->out = false;
        turn->isRefused = true;
    }
}

QList<Scope> ScopeTurns::refusedScopes() const
{
    QList<Scope> out;
    for (const Turn& turn : m_turns) {
        if (turn.isRefused)
            out.append(turn.scope);
    }
    return out;
}

void ScopeTurns::forgetRefusals()
{
    for (Turn& turn : m_turns)
        turn.isRefused = false;
}

void ScopeTurns::holdAll(qint64 untilMs)
{
    // A shorter hold arriving later does not cut a longer one.
    m_heldUntil = std::max(m_heldUntil, untilMs);
    // Every scope waits out the hold, then the turns resume one slot apart.
    for (Turn& turn : m_turns)
        turn.dueAt = std::max(turn.dueAt, untilMs);
}

ScopeTurns::Turn* ScopeTurns::find(const Scope& scope)
{
    const auto it = std::find_if(m_turns.begin(), m_turns.end(), [&](const Turn& t) { return t.scope == scope; });
    return it == m_turns.end() ? nullptr : &*it;
}

} // namespace quorvane
