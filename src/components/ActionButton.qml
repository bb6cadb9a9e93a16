import QtQuick
import com.quorvane.components

// A full-width button of the screens whose icon gives way to a spinner while its work runs.
// It draws its own fill and label; a disabled one takes no clicks and looks as its caller says.
PushControl {
    id: button

    property string text
    // A symbol name; none when empty.
    property string icon
    property color fillColor: Theme.primaryText
    property color textColor: Theme.pageBackground
    property color borderColor: "transparent"
    property real iconSize: 13
    property int iconWeight: Font.Normal
    property real spacing: 6
    // Drawn in place of the icon, when given.
    property Component leading: null
    readonly property bool pressed: mouse.pressed

    signal clicked()

    implicitWidth: content.implicitWidth + 32
    implicitHeight: Math.max(label.implicitHeight, 14) + 16
    activeFocusOnTab: enabled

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
        color: button.fillColor
        opacity: button.pressed ? 0.85 : 1
        border.width: button.borderColor.a > 0 ? 1 : 0
        border.color: button.borderColor
    }

    Row {
        id: content

        anchors.centerIn: parent
        spacing: button.spacing

        Spinner {
            objectName: "spinner"
            anchors.verticalCenter: parent.verticalCenter
            visible: button.busy
            width: 14
            height: 14
            color: button.textColor
        }

        Loader {
            anchors.verticalCenter: parent.verticalCenter
            active: button.leading !== null
            visible: !button.busy
            sourceComponent: button.leading
        }

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: !button.busy && button.icon !== ""
            name: button.icon
            size: button.iconSize
            weight: button.iconWeight
            color: button.textColor
        }

        Text {
            id: label

            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.Medium
            color: button.textColor
        }
    }

    FocusRing {}

    MouseArea {
        id: mouse

        anchors.fill: parent
        enabled: button.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
