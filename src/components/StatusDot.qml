import QtQuick
import com.quorvane.components

// A deployment state as a dot; the states still on their way pulse in the dot's own colour.
Item {
    id: dot

    // The service's raw state text, e.g. "READY".
    property string state
    property real size: 10

    readonly property color color: Theme.stateColor(dot.state, Theme.dark)
    readonly property bool pulses: Theme.statePulses(dot.state)
    readonly property bool pulsing: pulseLoader.item !== null && pulseLoader.item.running

    implicitWidth: size
    implicitHeight: size

    // Not clipped: the pulse grows past the frame.
    Loader {
        id: pulseLoader

        anchors.fill: parent
        active: dot.pulses
        sourceComponent: Component {
            ExpandingPulse {
                objectName: "pulse"
                color: dot.color
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        antialiasing: true
        color: dot.color
    }
}
