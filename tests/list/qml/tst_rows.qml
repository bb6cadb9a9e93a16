import QtQuick
import QtTest
import com.quorvane.components
import com.quorvane.views.list
import "Find.js" as Find
import "../../components/qml/Pixels.js" as Pixels

// One row's content: badges, git lines, the build timer and the age.
Rectangle {
    id: scene

    width: 380
    height: 500
    color: Theme.pageBackground

    Component {
        id: listComponent
        DeploymentListView {}
    }

    Component {
        id: windowComponent
        Window {
            width: 380
            height: 500
            visible: true
            DeploymentListView {
                anchors.fill: parent
                store: harness.store
            }
        }
    }

    TestCase {
        name: "Rows"
        when: windowShown

        readonly property int minute: 60000

        function init() {
            harness.reset()
            // The pointer starts outside every row.
            mouseMove(scene, -20, -20)
        }

        function makeList() {
            const view = createTemporaryObject(listComponent, scene, { store: harness.store, width: 380, height: 500 })
            verify(view)
            waitForRendering(view)
            return view
        }

        function rowView(view, uid) {
            const row = Find.row(view, uid)
            verify(row, "a row for " + uid)
            return Find.named(row, "rowView")
        }

        function test_badges() {
            harness.setSingleLiveProduction(true)
            const older = harness.add(10 * minute, "READY", "production", true)
            const live = harness.add(5 * minute, "READY", "production", true)
            const preview = harness.add(1 * minute, "READY", "", true)
            verify(harness.start())
            const view = makeList()
            const image = grabImage(scene)

            const cases = [
                { uid: live, visible: true, title: "Current", fill: "greenBadgeFill", text: "greenBadgeText" },
                { uid: older, visible: true, title: "Production", fill: "blueBadgeFill", text: "accentBlue" },
                { uid: preview, visible: false },
            ]
            for (const c of cases) {
                const badge = Find.named(rowView(view, c.uid), "badge")
                compare(badge.visible, c.visible, c.uid)
                if (!c.visible)
                    continue
                compare(badge.title, c.title)
                compare(badge.size, "sm")
                compare(badge.height, 20)
                const fill = Pixels.at(image, scene, badge, 4, badge.height / 2)
                verify(Pixels.distance(fill, Theme[c.fill]) <= 1, c.title + " " + Pixels.describe(fill))
                const ink = Pixels.closest(Pixels.region(image, scene, badge, 0, 0, badge.width, badge.height), Theme[c.text])
                verify(Pixels.distance(ink, Theme[c.text]) <= 40, Pixels.describe(ink))
            }
        }

        function test_gitLines() {
            const withGit = harness.add(2 * minute, "READY", "", true)
            const withoutGit = harness.add(1 * minute, "READY", "", false)
            verify(harness.start())
            const view = makeList()

            const full = rowView(view, withGit)
            verify(Find.named(full, "branch").visible)
            compare(Find.named(full, "branchName").text, "main")
            verify(Find.named(full, "commitMessage").visible)
            // One line, however many the message has.
            compare(Find.named(full, "commitMessage").lineCount, 1)
            compare(Find.named(full, "name").text, "site")
            // With room to spare nothing is cut short, and the text starts where the dividers do.
            verify(!Find.named(full, "name").truncated)
            verify(!Find.named(full, "branchName").truncated)
            verify(Find.named(full, "branchName").width >= Find.named(full, "branchName").implicitWidth)
            compare(Find.named(full, "name").mapToItem(full, 0, 0).x, 42)

            const bare = rowView(view, withoutGit)
            verify(!Find.named(bare, "branch").visible)
            verify(!Find.named(bare, "commitMessage").visible)
            verify(Find.named(bare, "statusLine").visible)
            verify(bare.height < full.height)
            compare(Find.named(bare, "stateTitle").text, "Ready")
            compare(Find.named(bare, "name").mapToItem(bare, 0, 0).x, 42)
            verify(!Find.named(bare, "name").truncated)
        }

        // However long a line and whether or not it has spaces, it is cut short inside the row:
        // the branch, the badge and the chevron stay where they belong.
        function test_longLinesAreElided_data() {
            const word = "a".repeat(4000)
            const words = "word ".repeat(800)
            return [
                { tag: "name without spaces", name: word, branch: "main", message: "Fix" },
                { tag: "name with spaces", name: words, branch: "main", message: "Fix" },
                { tag: "commit without spaces", name: "site", branch: "main", message: word },
                { tag: "branch without spaces", name: "site", branch: word, message: "Fix" },
                { tag: "all three", name: word, branch: word, message: word },
            ]
        }

        function test_longLinesAreElided(data) {
            const uid = harness.addWithText(data.name, data.branch, data.message)
            verify(harness.start())
            const view = makeList()
            const row = rowView(view, uid)
            compare(row.width, 380)
            const right = x => x.mapToItem(row, x.width, 0).x
            const chevron = Find.named(row, "chevron")
            fuzzyCompare(right(chevron), 380 - 16, 0.5)
            for (const name of ["name", "branch", "commitMessage", "statusLine"])
                verify(right(Find.named(row, name)) <= chevron.mapToItem(row, 0, 0).x, name + " ends at " + right(Find.named(row, name)))
            // The branch keeps some room beside a long name.
            const branchName = Find.named(row, "branchName")
            verify(branchName.width >= Math.min(40, branchName.implicitWidth), "branch " + branchName.width)
            for (const name of ["name", "branchName", "commitMessage"]) {
                const text = Find.named(row, name)
                compare(text.lineCount, 1, name)
                compare(text.truncated, text.text.length > 100, name)
            }
            // The list does not scroll sideways either.
            compare(view.listView.contentWidth <= 380, true)
        }

        function test_buildTimerTicks() {
            const uid = harness.add(125000, "BUILDING", "", true)
            verify(harness.start())
            const view = makeList()
            const row = rowView(view, uid)
            verify(row.ticking)
            verify(Find.named(row, "elapsed").visible)
            verify(!Find.named(row, "age").visible)
            compare(Find.named(row, "stateTitle").text, "Building")

            // A clock of the test's own: 125 s after the creation, then one second later.
            const created = harness.store.deployments[0].created
            let now = created + 125000
            row.clock = () => now
            tryCompare(Find.named(row, "elapsed"), "text", "2:05", 5000)
            now += 1000
            tryCompare(Find.named(row, "elapsed"), "text", "2:06", 5000)
            // Minutes are not wrapped into hours.
            now = created + 75 * minute + 3000
            tryCompare(Find.named(row, "elapsed"), "text", "75:03", 5000)

            // Ready now: the timer stops and the age shows.
            harness.setState(uid, "READY")
            harness.store.startRefresh()
            verify(harness.settle())
            verify(!row.ticking)
            verify(!Find.named(row, "elapsed").visible)
            verify(Find.named(row, "age").visible)
            compare(Find.named(row, "stateTitle").text, "Ready")
            compare(Find.named(row, "age").text, "1 hr. ago")
        }

        function test_onlyBuildingAndInitializingTick_data() {
            return [
                { tag: "queued", state: "QUEUED", ticks: false },
                { tag: "initializing", state: "INITIALIZING", ticks: true },
                { tag: "building", state: "BUILDING", ticks: true },
                { tag: "error", state: "ERROR", ticks: false },
            ]
        }

        function test_onlyBuildingAndInitializingTick(data) {
            const uid = harness.add(3 * minute, data.state, "", true)
            verify(harness.start())
            const row = rowView(makeList(), uid)
            compare(row.ticking, data.ticks)
            compare(Find.named(row, "elapsed").visible, data.ticks)
            compare(Find.named(row, "age").visible, !data.ticks)
            if (!data.ticks)
                compare(Find.named(row, "age").text, "3 min. ago")
        }

        function test_timerStopsOffScreen() {
            harness.seed(30)
            const uid = harness.add(0, "BUILDING", "", true)
            verify(harness.start())
            const view = makeList()
            const row = rowView(view, uid)
            verify(row.ticking)
            view.listView.positionViewAtEnd()
            waitForRendering(view)
            // Scrolled away: still built or not, it does not tick.
            const away = Find.row(view, uid)
            verify(!away || !Find.named(away, "rowView").ticking)
            view.listView.positionViewAtBeginning()
            waitForRendering(view)
            verify(rowView(view, uid).ticking)
        }

        function test_timerStopsWhileTheWindowIsHidden() {
            const uid = harness.add(0, "BUILDING", "", true)
            verify(harness.start())
            const window = createTemporaryObject(windowComponent, scene)
            verify(waitForRendering(window.contentItem))
            const view = window.contentItem.children[0]
            const row = rowView(view, uid)
            verify(row.ticking)
            window.visible = false
            verify(!row.ticking)
            window.visible = true
            verify(row.ticking)
        }

        function test_ageFollowsRefreshes() {
            const uid = harness.add(50000, "READY", "", true)
            verify(harness.start())
            const view = makeList()
            const row = rowView(view, uid)
            compare(Find.named(row, "age").text, "50 sec. ago")

            // The age has no timer of its own: it is worded again when the store publishes.
            const created = harness.store.deployments[0].created
            let now = created + 50000
            row.clock = () => now
            compare(Find.named(row, "age").text, "50 sec. ago")
            now += 2 * minute + 15000
            wait(1100)
            compare(Find.named(row, "age").text, "50 sec. ago")
            harness.store.startRefresh()
            verify(harness.settle())
            compare(Find.named(row, "age").text, "3 min. ago")
        }

        function test_hoverFillFades() {
            const uid = harness.add(minute, "READY", "", true)
            verify(harness.start())
            const view = makeList()
            const row = rowView(view, uid)
            const fill = Find.named(row, "hoverFill")
            compare(fill.opacity, 0)

            // Each step of the fade as it comes, rather than at moments a busy machine may miss.
            let steps = []
            const step = () => steps.push(fill.opacity)
            fill.opacityChanged.connect(step)
            const between = () => steps.some(o => o > 0 && o < 1)

            mouseMove(row, 100, 10)
            tryCompare(fill, "opacity", 1, 5000)
            verify(between(), "the fill did not fade in: " + steps)
            const image = grabImage(scene)
            const ground = Pixels.at(image, scene, row, 4, 4)
            verify(Pixels.distance(ground, Theme.subtleFill) <= 1, Pixels.describe(ground))

            steps = []
            mouseMove(scene, 200, 490)
            tryCompare(fill, "opacity", 0, 5000)
            verify(between(), "the fill did not fade out: " + steps)
            fill.opacityChanged.disconnect(step)
        }
    }
}
