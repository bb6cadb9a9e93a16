import QtQuick
import QtQuick.Layouts
import com.quorvane.components

// The leading part of a settings row: a 16-point slot with an icon or a coloured dot, then the title.
RowLayout {
    id: label

    property string title
    // A symbol name for the slot; used when no dot colour is given.
    property string icon
    property color dotColor: "transparent"

    spacing: 8

    Item {
        implicitWidth: 16
        implicitHeight: Math.max(icon.implicitHeight, 8)

        SymbolIcon {
            id: icon

            anchors.centerIn: parent
            visible: label.dotColor.a === 0
            name: label.icon
            size: 12
            color: Theme.secondaryText
        }
        Rectangle {
            anchors.centerIn: parent
            visible: label.dotColor.a > 0
            width: 8
            height: 8
            radius: 4
            antialiasing: true
            color: label.dotColor
        }
    }

    Text {
        Layout.fillWidth: true
        text: label.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 13
        color: Theme.primaryText
    }
}
