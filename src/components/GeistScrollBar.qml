import QtQuick
import com.quorvane.components

// A vertical scroll bar over the right edge of a Flickable (a ListView too): a thin rounded thumb
// that shows while the content moves or the pointer is over the bar, and then fades. Dragging the
// thumb scrolls; a press above or below it moves a page. Declare it inside the Flickable: it puts
// itself on the Flickable, not on the content, so a wheel over it still scrolls.
Item {
    id: bar

    required property Flickable flickable
    // Shown whenever the content is taller than the view, not only while it moves.
    property bool alwaysOn: false

    // The scrolled range, margins included, as Flickable and ListView lay it out.
    readonly property real minimumY: flickable.originY - flickable.topMargin
    readonly property real extent: flickable.contentHeight + flickable.topMargin + flickable.bottomMargin
    readonly property bool scrollable: extent > flickable.height + 0.5
    // What the thumb covers of the track, and where it starts, 0...1.
    readonly property real size: scrollable ? flickable.height / extent : 1
    readonly property real position: scrollable
                                     ? Math.max(0, Math.min(1 - size, (flickable.contentY - minimumY) / extent)) : 0
    readonly property bool active: (alwaysOn || flickable.moving || area.containsMouse || area.pressed) && scrollable

    // Read by assistive technology as the bar's value.
    readonly property real from: 0
    readonly property real to: Math.max(0, 1 - size)
    readonly property real value: position
    readonly property real stepSize: scrollable ? Math.min(to, 0.1) : 0

    // Scrolls so that the thumb starts at fraction of the track.
    function scrollTo(fraction) {
        const top = minimumY
        const bottom = minimumY + extent - flickable.height
        flickable.contentY = Math.max(top, Math.min(bottom, top + fraction * extent))
    }

    parent: flickable
    anchors { top: parent.top; right: parent.right; bottom: parent.bottom }
    width: 10
    visible: scrollable
    z: 1

    Accessible.role: Accessible.ScrollBar
    Accessible.ignored: InView.hidden

    Rectangle {
        id: thumb

        objectName: "thumb"
        x: bar.width - width - 2
        y: bar.position * bar.height
        width: area.containsMouse || area.pressed ? 6 : 4
        height: Math.max(16, bar.size * bar.height)
        radius: width / 2
        antialiasing: true
        color: Theme.tertiaryText
        opacity: bar.active ? (area.pressed ? 0.9 : 0.6) : 0

        // Shows at once; fades a moment after the scrolling stops.
        Behavior on opacity {
            SequentialAnimation {
                PauseAnimation { duration: bar.active ? 0 : 450 }
                NumberAnimation { duration: bar.active ? 0 : 200 }
            }
        }
    }

    MouseArea {
        id: area

        // Where in the thumb the press caught it, or -1 for a press on the track.
        property real grab: -1

        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        onPressed: mouse => {
            if (mouse.y >= thumb.y && mouse.y <= thumb.y + thumb.height) {
                grab = mouse.y - thumb.y
            } else {
                grab = -1
                const page = bar.size * (mouse.y < thumb.y ? -1 : 1)
                bar.scrollTo(bar.position + page)
            }
        }
        onPositionChanged: mouse => {
            if (pressed && grab >= 0)
                bar.scrollTo((mouse.y - grab) / bar.height)
        }
        onReleased: grab = -1
    }
}
