#pragma once

#include <cstdint>

namespace quorvane {

// Decides per scroll gesture whether it is a horizontal swipe, and where a swipe goes.
//
// Knows nothing of Qt's events: it is fed the phase model of a trackpad gesture (the bit values
// below, for both the finger phase and the momentum phase) and answers whether the event should
// reach the views underneath, and whether it is a swipe for the page or for a list row.
class SwipeRecognizer
{
public:
    // Gesture phases, as bit values.
    enum Phase : std::uint8_t
    {
        None = 0,
        Began = 1,
        Stationary = 2,
        Changed = 4,
        Ended = 8,
        Cancelled = 16,
        MayBegin = 32,
    };

    struct Input
    {
        int phase = None;
        int momentumPhase = None;
        double deltaX = 0;
        double deltaY = 0;
    };

    enum class Route : std::uint8_t
    {
        None, // not a swipe
        Page, // page navigation
        Row,  // row reveal on the list page
    };

    struct Decision
    {
        bool deliver = true;
        Route route = Route::None;
        // With a route: what the swipe's receiver gets, the event's horizontal delta and phase.
        double deltaX = 0;
        int phase = None;

        bool operator==(const Decision&) const = default;
    };

    // onListPage is read only when the event is dispatched.
    Decision handle(const Input& input, bool onListPage);

    [[nodiscard]] bool isTracking() const { return m_isTracking; }
    [[nodiscard]] bool isHorizontalGesture() const { return m_isHorizontalGesture; }
    [[nodiscard]] bool consumesMomentum() const { return m_consumeMomentum; }

private:
    static Decision dispatch(const Input& input, bool onListPage);

    bool m_isTracking = false;
    bool m_isHorizontalGesture = false;
    // Swallow the momentum tail of the last horizontal gesture.
    bool m_consumeMomentum = false;
};

} // namespace quorvane
