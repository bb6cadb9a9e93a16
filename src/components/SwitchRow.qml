import QtQuick
import QtQuick.Layouts

// A card row that switches one preference: its label, then the switch at the trailing edge.
RowLayout {
    id: row

    property alias title: label.title
    property alias icon: label.icon
    property alias dotColor: label.dotColor
    property alias checked: toggle.checked

    signal toggled()

    Layout.fillWidth: true
    Layout.margins: 12
    spacing: 8

    RowLabel {
        id: label

        Layout.fillWidth: true
    }

    ToggleSwitch {
        id: toggle

        objectName: row.objectName + "Switch"
        label: row.title
        onToggled: row.toggled()
    }
}
