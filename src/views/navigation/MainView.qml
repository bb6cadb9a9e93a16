import QtQuick
import com.quorvane.components

// The signed-in page. Until the list and its header arrive, a plain list of the deployments.
Rectangle {
    id: root

    required property QtObject store

    objectName: "mainView"
    color: Theme.pageBackground

    Item {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 48

        Wordmark {
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            height: 16
        }
        Text {
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            text: root.store.selectedProject ? root.store.selectedProject.name : "All projects"
            font.pixelSize: 12
            color: Theme.secondaryText
        }
    }

    GeistDivider {
        id: divider
        anchors { left: parent.left; right: parent.right; top: header.bottom }
    }

    ListView {
        id: list
        objectName: "deploymentList"
        anchors { left: parent.left; right: parent.right; top: divider.bottom; bottom: parent.bottom }
        clip: true
        model: root.store.deployments

        delegate: Item {
            required property var modelData
            width: ListView.view.width
            height: 52

            StatusDot {
                id: dot
                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                state: modelData.state
                size: 10
            }
            Column {
                anchors { left: dot.right; leftMargin: 12; right: parent.right; rightMargin: 16
                          verticalCenter: parent.verticalCenter }
                spacing: 2
                Text {
                    width: parent.width
                    text: modelData.name
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Theme.primaryText
                }
                Text {
                    width: parent.width
                    text: Theme.stateTitle(modelData.state)
                          + (modelData.branch !== "" ? "  ·  " + modelData.branch : "")
                          + (modelData.commitMessage !== "" ? "  ·  " + modelData.commitMessage.split("\n")[0] : "")
                    elide: Text.ElideRight
                    font.pixelSize: 11
                    color: Theme.secondaryText
                }
            }
        }

        Text {
            anchors.centerIn: parent
            visible: list.count === 0
            text: root.store.isLoading ? "Loading deployments…" : (root.store.error !== "" ? root.store.error : "No deployments")
            font.pixelSize: 12
            color: Theme.secondaryText
        }
    }
}
