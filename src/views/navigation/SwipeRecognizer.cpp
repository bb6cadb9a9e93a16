#include "views/navigation/SwipeRecognizer.h"

#include <cmath>

namespace quorvane {

SwipeRecognizer::Decision SwipeRecognizer::handle(const Input& input, bool onListPage)
{
    if (input.momentumPhase != None) {
        if (!m_consumeMomentum) {
            return {};
        }
        if (input.momentumPhase == Ended) {
            m_consumeMomentum = false;
        }
        return {.deliver = false};
    }
    if (input.phase == None) {
        return {};
    }

    switch (input.phase) {
    case Began:
        m_isTracking = true;
        m_consumeMomentum = false;
        // Measured once, on the first event: a gesture that starts vertical stays with the scroll
        // views even if it turns sideways later. A tie is vertical.
        m_isHorizontalGesture = std::abs(input.deltaX) > std::abs(input.deltaY);
        return m_isHorizontalGesture ? dispatch(input, onListPage) : Decision{};
    case Ended:
    case Cancelled: {
        const bool wasHorizontal = m_isHorizontalGesture;
        m_isTracking = false;
        m_isHorizontalGesture = false;
        if (!wasHorizontal) {
            return {};
        }
        m_consumeMomentum = true;
        return dispatch(input, onListPage);
    }
    default:
        return m_isTracking && m_isHorizontalGesture ? dispatch(input, onListPage) : Decision{};
    }
}

SwipeRecognizer::Decision SwipeRecognizer::dispatch(const Input& input, bool onListPage)
{
    return {.deliver = false,
            .route = onListPage ? Route::Row : Route::Page,
            .deltaX = input.deltaX,
            .phase = input.phase};
}

} // namespace quorvane
