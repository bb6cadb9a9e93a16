import QtQuick

// Stands where the list's shared row-swipe manager goes: takes the list page's swipes.
QtObject {
    property real lastDeltaX: 0
    property int lastPhase: 0

    function handleRowSwipe(deltaX, phase) {
        lastDeltaX = deltaX
        lastPhase = phase
    }
}
