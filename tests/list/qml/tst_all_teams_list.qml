import QtQuick
import QtTest
import com.quorvane.components
import com.quorvane.views.list
import "Find.js" as Find
import "../../components/qml/Pixels.js" as Pixels

// "All Teams": the personal account's and two teams' deployments in one list, newest first, each
// row naming its team in the status line, in both appearances; a limited team adds no row.
Rectangle {
    id: scene

    width: 380
    height: 500
    color: Theme.pageBackground

    Component {
        id: listComponent
        DeploymentListView {}
    }

    TestCase {
        name: "AllTeamsList"
        when: windowShown

        function cleanup() {
            harness.force("light")
        }

        function test_rowsNameTheirTeam_data() {
            return [{ tag: "light", scheme: "light" }, { tag: "dark", scheme: "dark" }]
        }

        function test_rowsNameTheirTeam(data) {
            harness.reset()
            harness.force(data.scheme)
            const personal = harness.add(3 * 60000, "READY", "", true)
            const acme = harness.addTeamDeployment("team_acme", "Acme Inc.", 60000, false)
            const orbit = harness.addTeamDeployment("team_orbit", "Orbit", 2 * 60000, false)
            harness.addTeamDeployment("team_locked", "Locked", 0, true)
            verify(harness.start())
            const view = createTemporaryObject(listComponent, scene, { store: harness.store, width: 380, height: 500 })
            verify(view)
            compare(view.listView.count, 1)

            harness.selectAllTeams()
            verify(harness.store.isAllTeams)
            tryCompare(view.listView, "count", 3, 10000)
            waitForRendering(view)
            const order = [0, 1, 2].map(i => view.model.get(i).uid)
            compare(order, [acme, orbit, personal])
            compare(harness.store.refusedTeams, ["Locked"])
            // The refused team is a short note above the rows, not an error over the list.
            const note = findChild(view, "refusedNote")
            verify(note.visible)
            compare(note.text, "Not shown: Locked (no access)")
            compare(note.color, Theme.tertiaryText)
            verify(!findChild(view, "errorBanner").visible)
            compare(view.listView.y, note.height)

            const expected = [[acme, "Acme Inc."], [orbit, "Orbit"], [personal, "Personal"]]
            const image = grabImage(scene)
            for (const [uid, team] of expected) {
                const row = Find.row(view, uid)
                verify(row, "a row for " + uid)
                const label = Find.named(row, "teamLabel")
                verify(label && label.visible, "the team of " + uid)
                compare(label.text, team)
                compare(label.font.pixelSize, 10)
                compare(label.color, Theme.tertiaryText)
                // Beside the state, on the status line, inside the row.
                const state = Find.named(row, "stateTitle")
                verify(label.mapToItem(row, 0, 0).x > state.mapToItem(row, 0, 0).x + state.width)
                verify(label.mapToItem(row, 0, 0).x + label.width <= row.width)
                verify(Find.named(row, "rowView").Accessible.name.endsWith(", " + team))
            }
            const path = harness.screenshotPath("all-teams-list-" + data.scheme)
            if (path !== "")
                image.save(path)

            // Back to one team: no row names a team.
            verify(harness.store.selectTeam(""))
            verify(!harness.store.isAllTeams)
            verify(harness.settle())
            tryCompare(view.listView, "count", 1, 10000)
            const row = Find.row(view, personal)
            verify(row)
            verify(!Find.named(row, "teamLabel").visible)
            verify(!findChild(view, "refusedNote").visible)
            compare(view.listView.y, 0)
        }
    }
}
