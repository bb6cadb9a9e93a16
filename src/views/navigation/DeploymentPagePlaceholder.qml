import QtQuick
import com.quorvane.components

// Stands where a deployment's detail page goes: names the page and the deployment.
Item {
    id: root

    required property QtObject store
    property var deployment: null

    signal back()

    objectName: "detailPage"
    Accessible.role: Accessible.Pane
    Accessible.name: "Deployment"

    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 6

        Text {
            text: "Deployment"
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: Theme.primaryText
        }
        Text {
            objectName: "detailName"
            width: parent.width
            text: root.deployment ? root.deployment.name : ""
            elide: Text.ElideRight
            font.pixelSize: 13
            color: Theme.secondaryText
        }
    }
}
