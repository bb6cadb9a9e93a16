import QtQuick
import com.quorvane.components

// A 28 x 28 icon button of the header, with a rounded subtle fill that fades in under the pointer.
PushControl {
    id: button

    // A symbol name.
    property string icon
    // False: taps do nothing (the pointer is still followed), and the button reads as disabled.
    property alias actionEnabled: button.available
    readonly property bool hovered: hover.hovered

    signal clicked()

    implicitWidth: 28
    implicitHeight: 28

    // Keyboard focus only for users who asked to reach every control with Tab.
    activeFocusOnTab: Qt.styleHints.tabFocusBehavior === Qt.TabFocusAllControls

    Accessible.role: Accessible.Button
    Accessible.ignored: InView.hidden
    Accessible.focusable: button.activeFocusOnTab
    onAccessiblePressed: button.clicked()

    PressKeys.onActivated: if (button.actionEnabled) button.clicked()

    Rectangle {
        objectName: "fill"
        anchors.fill: parent
        radius: 6
        antialiasing: true
        color: Theme.subtleFill
        opacity: hover.hovered ? 1 : 0

        Behavior on opacity {
            NumberAnimation { duration: 150; easing.type: Easing.InOutQuad }
        }
    }

    SymbolIcon {
        objectName: "icon"
        anchors.centerIn: parent
        name: button.icon
        size: 14
        weight: Font.Medium
        color: Theme.secondaryText
    }

    FocusRing {}

    HoverHandler {
        id: hover
    }

    TapHandler {
        enabled: button.actionEnabled
        onTapped: button.clicked()
    }
}
