#pragma once

#include <QtGlobal>
#include <algorithm>
#include <memory>

namespace quorvane {

// The one way the store asks "is this answer still current?".
//
// A ticket is taken just before a request goes out and checked right after its co_await, before
// anything else is read or written. It goes stale when its guard moves on (a sign-out, another team
// or project, a cursor that moved) or is destroyed with its owner, and, for requests that overlap
// and of which the newest wins (ticks do not wait for each other), once an answer asked for later
// has been applied. Checking a ticket touches nothing of its owner, so it is safe after the owner
// is gone.
class AnswerGuard
{
    struct State
    {
        quint64 epoch = 0;
        quint64 asked = 0;
        quint64 applied = 0;
    };

public:
    class Ticket
    {
    public:
        // Never current.
        Ticket() = default;

        [[nodiscard]] bool isCurrent() const
        {
            const std::shared_ptr<const State> state = m_state.lock();
            return state && state->epoch == m_epoch && m_number >= state->applied;
        }

        // This answer is being applied: answers asked for before it are stale from now on.
        void supersedeEarlier() const
        {
            if (const std::shared_ptr<State> state = m_state.lock()) {
                state->applied = std::max(state->applied, m_number);
            }
        }

    private:
        friend class AnswerGuard;
        Ticket(std::weak_ptr<State> state, quint64 epoch, quint64 number)
            : m_state(std::move(state)), m_epoch(epoch), m_number(number)
        {}

        std::weak_ptr<State> m_state;
        quint64 m_epoch = 0;
        quint64 m_number = 0;
    };

    AnswerGuard() = default;
    AnswerGuard(const AnswerGuard&) = delete;
    AnswerGuard& operator=(const AnswerGuard&) = delete;

    [[nodiscard]] Ticket ticket() { return {m_state, m_state->epoch, ++m_state->asked}; }

    // Every ticket taken so far is stale.
    void advance() { ++m_state->epoch; }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace quorvane
