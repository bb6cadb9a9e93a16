import QtQuick
import com.quorvane.components

// Stands where the deployment list goes: one line per deployment; a tap opens it.
ListView {
    id: list

    required property QtObject store

    signal openDeployment(var deployment)

    objectName: "deploymentList"
    clip: true
    model: list.store.deployments

    delegate: Item {
        id: row

        required property var modelData

        width: ListView.view.width
        height: 44

        StatusDot {
            id: dot
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            state: row.modelData.state
            size: 10
        }
        Text {
            anchors { left: dot.right; leftMargin: 12; right: parent.right; rightMargin: 16
                      verticalCenter: parent.verticalCenter }
            text: row.modelData.name + "  ·  " + Theme.stateTitle(row.modelData.state)
            elide: Text.ElideRight
            font.pixelSize: 13
            color: Theme.primaryText
        }
        TapHandler {
            onTapped: list.openDeployment(row.modelData)
        }
    }
}
