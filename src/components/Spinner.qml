import QtQuick
import com.quorvane.components

// The indeterminate progress indicator of every place that waits: twelve spokes fading round a
// circle. Size it with width and height; it turns only while it can be seen.
Item {
    id: spinner

    property color color: Theme.spinnerDot
    // Lets a spinner that is shown but out of sight (scrolled away) keep still.
    property bool running: true
    readonly property bool turning: turn.running

    implicitWidth: 14
    implicitHeight: 14

    Accessible.role: Accessible.Animation
    Accessible.ignored: InView.hidden
    Accessible.name: "Working"

    Item {
        id: wheel

        anchors.fill: parent

        Repeater {
            model: 12

            Rectangle {
                required property int index

                x: (wheel.width - width) / 2
                y: 0
                width: Math.max(1.5, wheel.width / 9)
                height: wheel.height * 0.28
                radius: width / 2
                antialiasing: true
                color: spinner.color
                opacity: 0.25 + 0.75 * (index / 11)
                transform: Rotation {
                    origin.x: width / 2
                    origin.y: wheel.height / 2
                    angle: index * 30
                }
            }
        }

        RotationAnimator on rotation {
            id: turn

            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: spinner.running && spinner.visible && !!spinner.Window.window && spinner.Window.window.visible
        }
    }
}
