import QtQuick

// A circle that keeps growing out of its frame while it fades, for something still under way.
// It runs only while it can be seen, so a closed popup spends no time on it.
Rectangle {
    id: pulse

    readonly property bool running: animation.running

    radius: width / 2
    antialiasing: true
    opacity: 0.6

    ParallelAnimation {
        id: animation

        running: pulse.visible && !!pulse.Window.window && pulse.Window.window.visible
        loops: Animation.Infinite

        NumberAnimation {
            target: pulse
            property: "scale"
            from: 1
            to: 2.5
            duration: 1200
            easing.type: Easing.OutQuad
        }
        NumberAnimation {
            target: pulse
            property: "opacity"
            from: 0.6
            to: 0
            duration: 1200
            easing.type: Easing.OutQuad
        }
    }
}
