import QtQuick
import com.quorvane.components

// A circle that keeps growing out of its frame while it fades, for something still under way.
// It runs only while it can be seen, so a closed popup spends no time on it. The motion is slow and
// soft, so it steps at a bounded rate rather than at the display's: the open popup then draws a
// quarter of the frames (the ring moves under a pixel a step), and nothing tells the two apart.
Rectangle {
    id: pulse

    readonly property bool running: loop.running

    radius: width / 2
    antialiasing: true
    // From the frame's size to two and a half times it, from 0.6 to transparent.
    scale: 1 + 1.5 * loop.progress
    opacity: 0.6 * (1 - loop.progress)

    FrameBoundedLoop {
        id: loop

        running: pulse.visible && !!pulse.Window.window && pulse.Window.window.visible
        duration: 1200
        easing.type: Easing.OutQuad
    }
}
