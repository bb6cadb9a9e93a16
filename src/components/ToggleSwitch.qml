import QtQuick
import com.quorvane.components

// An on/off switch that shows the value it is bound to and reports a flip; the owner writes the
// new value, so the binding stays in place however the value changes.
Item {
    id: toggle

    property bool checked: false
    // The accessible name; the switch shows no label of its own.
    property string label

    signal toggled()

    implicitWidth: 32
    implicitHeight: 18
    activeFocusOnTab: true

    Accessible.role: Accessible.CheckBox
    Accessible.ignored: InView.hidden
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.focusable: true
    // The role offers Toggle already; a handler of Accessible.toggleAction would add a second.
    function accessibleToggleAction() { toggle.toggled() }

    PressKeys.keys: PressKeys.Space
    PressKeys.onActivated: toggle.toggled()

    Rectangle {
        objectName: "track"
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        color: toggle.checked ? Theme.actionBlue : Theme.switchTrackOff

        Rectangle {
            objectName: "knob"
            width: parent.height - 4
            height: width
            radius: width / 2
            antialiasing: true
            y: 2
            x: toggle.checked ? parent.width - width - 2 : 2
            color: "#ffffff"

            Behavior on x {
                NumberAnimation { duration: 120; easing.type: Easing.InOutQuad }
            }
        }
    }

    FocusRing {
        controlRadius: toggle.height / 2
        // The accent ring next to the blue of a switch that is on would read as part of it.
        border.color: toggle.checked ? Theme.primaryText : Theme.focusRing
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: toggle.toggled()
    }
}
