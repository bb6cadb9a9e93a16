import QtQuick
import com.quorvane.components

// Stands where the settings page goes: names the page.
Item {
    id: root

    required property QtObject store

    objectName: "settingsPage"
    Accessible.role: Accessible.Pane
    Accessible.name: "Settings"

    Text {
        anchors { left: parent.left; top: parent.top; margins: 16 }
        text: "Settings"
        font.pixelSize: 16
        font.weight: Font.DemiBold
        color: Theme.primaryText
    }
}
