import QtQuick
import com.quorvane.components
import com.quorvane.store

// The bar under the header that narrows the list: a team pill (while the user has teams) and a
// project pill at the leading edge, each opening its menu. It keeps no state of its own.
Item {
    id: root

    required property DeploymentStore store

    readonly property string teamTitle: {
        const team = root.store.selectedTeam
        return root.store.isAllTeams ? "All Teams" : team ? root.teamName(team) : "Personal"
    }
    readonly property string projectTitle: root.store.selectedProject ? root.store.selectedProject.name : "All Projects"

    function teamName(team) {
        return team.name !== "" ? team.name : team.slug
    }

    // The rows of a list model, as records read through its at().
    function records(model) {
        return Array.from({ length: model.count }, (_, row) => model.at(row))
    }

    objectName: "projectSelector"
    implicitWidth: 380
    implicitHeight: 40
    height: 40

    TeamListModel {
        id: teams
        store: root.store
    }

    ProjectListModel {
        id: projects
        store: root.store
    }

    Row {
        id: row

        // The room the pills share once the padding and the gap between them are taken.
        readonly property real room: Math.max(0, root.width - 32 - (teamPill.visible ? spacing : 0))
        readonly property bool crowded: (teamPill.visible ? teamPill.implicitWidth : 0) + projectPill.implicitWidth > room

        x: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        PickerPill {
            id: teamPill
            objectName: "teamPicker"
            visible: teams.count > 0
            icon: "person.2.fill"
            title: root.teamTitle
            label: "Team"
            // When both do not fit, a pill that needs less than half keeps its width.
            maximumWidth: !row.crowded ? Infinity
                          : Math.max(row.room / 2, row.room - projectPill.implicitWidth)
            sections: [
                [{ title: "All Teams", isChecked: false, action: () => root.store.selectAllTeams() },
                 { title: "Personal Account", isChecked: false, action: () => root.store.selectTeam("") }],
                root.records(teams).map(team => ({
                    title: root.teamName(team),
                    // The token may not act for it: choosing it shows the service's refusal.
                    detail: team.limited ? "Limited" : undefined,
                    isChecked: false,
                    action: () => root.store.selectTeam(team.id)
                }))
            ]
        }

        PickerPill {
            id: projectPill
            objectName: "projectPicker"
            icon: "folder.fill"
            title: root.projectTitle
            label: "Project"
            maximumWidth: !row.crowded ? Infinity
                          : !teamPill.visible ? row.room
                          : Math.max(row.room / 2, row.room - teamPill.implicitWidth)
            sections: [
                [{ title: "All Projects", isChecked: false, action: () => root.store.selectProject("") }],
                root.records(projects).map(project => ({
                    title: project.name,
                    isChecked: false,
                    action: () => root.store.selectProject(project.id)
                }))
            ]
        }
    }
}
