import QtQuick
import com.quorvane.components

// A small indeterminate progress indicator: twelve spokes fading round a circle. It turns only
// while it can be seen.
Item {
    id: spinner

    property color color: Theme.spinnerDot

    implicitWidth: 14
    implicitHeight: 14

    Accessible.role: Accessible.Animation
    // Out of the accessibility tree while hidden or scrolled out of view.
    Accessible.ignored: !visible || !InView.shown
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
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: spinner.visible && !!spinner.Window.window && spinner.Window.window.visible
        }
    }
}
