import QtQuick
import com.quorvane.components

// Stands where the team and project pickers go: names the chosen account and project.
Item {
    id: root

    required property QtObject store

    Text {
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        text: (root.store.selectedTeam ? root.store.selectedTeam.name : "Personal Account") + "  /  "
              + (root.store.selectedProject ? root.store.selectedProject.name : "All Projects")
        font.pixelSize: 12
        color: Theme.secondaryText
    }
}
