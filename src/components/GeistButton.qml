import QtQuick
import com.quorvane.components

// The text button of the interface. Drawn here rather than by a Controls style so it looks alike
// on every desktop; it has no disabled look and no animation, and shows a press as it happens.
PushControl {
    id: button

    property string text
    // "primary", "secondary", "ghost" or "error".
    property string variant: "primary"
    // A symbol name for a leading icon; none when empty.
    property string icon
    readonly property bool pressed: mouse.pressed

    signal clicked()

    implicitWidth: content.implicitWidth + 32
    implicitHeight: content.implicitHeight + 16
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.ignored: InView.hidden
    Accessible.name: text
    Accessible.focusable: true
    onAccessiblePressed: button.clicked()

    PressKeys.onActivated: button.clicked()

    Rectangle {
        objectName: "fill"
        anchors.fill: parent
        radius: 6
        antialiasing: true
        color: {
            switch (button.variant) {
            case "secondary":
                return button.pressed ? Theme.pressedFill : Theme.subtleFill
            case "ghost":
                return button.pressed ? Theme.pressedFill : "transparent"
            case "error":
                return Theme.errorRed
            default:
                return Theme.primaryText
            }
        }
        // Solid fills lighten when pressed rather than change colour.
        opacity: button.pressed && (button.variant === "primary" || button.variant === "error") ? 0.85 : 1
        border.width: button.variant === "secondary" ? 1 : 0
        border.color: Theme.border
    }

    Row {
        id: content

        anchors.centerIn: parent
        spacing: 6

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.icon !== ""
            name: button.icon
            size: 13
            weight: Font.Medium
            color: label.color
        }

        Text {
            id: label

            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.Medium
            color: {
                switch (button.variant) {
                case "secondary":
                case "ghost":
                    return Theme.primaryText
                case "error":
                    return Theme.errorButtonLabel
                default:
                    return Theme.pageBackground
                }
            }
        }
    }

    FocusRing {}

    MouseArea {
        id: mouse

        anchors.fill: parent
        onClicked: button.clicked()
    }
}
