import QtQuick
import QtTest
import com.quorvane.components
import com.quorvane.views.list
import "Find.js" as Find
import "../../components/qml/Pixels.js" as Pixels

// Taps, swipes, keys and refreshes on a list over a real store.
Rectangle {
    id: scene

    width: 380
    height: 500
    color: Theme.pageBackground

    Component {
        id: listComponent
        DeploymentListView {}
    }

    SignalSpy {
        id: opened
        signalName: "openDeployment"
    }

    TestCase {
        name: "ListInteraction"
        when: windowShown

        readonly property int minute: 60000

        function init() {
            harness.reset()
            // The pointer starts outside every row.
            mouseMove(scene, -20, -20)
            RowSwipeManager.hoveredRowId = ""
            RowSwipeManager.closeActiveRow()
            tryCompare(RowSwipeManager, "activeRowId", "", 5000)
            opened.clear()
        }

        function makeList() {
            const view = createTemporaryObject(listComponent, scene, { store: harness.store, width: 380, height: 500 })
            verify(view)
            opened.target = view
            waitForRendering(view)
            return view
        }

        function rowOf(view, index) {
            const row = Find.row(view, view.model.get(index).uid)
            verify(row, "row " + index)
            return row
        }

        // Swipes the row under the pointer by the given amounts and lets go.
        function swipe(deltas) {
            RowSwipeManager.handleRowSwipe(0, RowSwipeManager.PhaseBegan)
            for (const d of deltas)
                RowSwipeManager.handleRowSwipe(d, RowSwipeManager.PhaseChanged)
            RowSwipeManager.handleRowSwipe(0, RowSwipeManager.PhaseEnded)
        }

        function test_tapOpensTheDeployment() {
            harness.seed(3)
            verify(harness.start())
            const view = makeList()
            mouseClick(rowOf(view, 1), 150, 20)
            compare(opened.count, 1)
            compare(opened.signalArguments[0][0].uid, view.model.get(1).uid)
            compare(opened.signalArguments[0][0].name, "site")
        }

        function test_swipeRevealsTheStrip() {
            harness.seed(3)
            verify(harness.start())
            const view = makeList()
            const row = rowOf(view, 0)
            const uid = view.model.get(0).uid
            // Before the pointer entered a row, a swipe moves nothing.
            swipe([-100])
            compare(RowSwipeManager.activeRowId, "")

            mouseMove(row, 150, 20)
            compare(RowSwipeManager.hoveredRowId, uid)
            const actions = Find.named(row, "actionStrip")
            verify(!actions.visible)

            RowSwipeManager.handleRowSwipe(0, RowSwipeManager.PhaseBegan)
            RowSwipeManager.handleRowSwipe(-60, RowSwipeManager.PhaseChanged)
            verify(actions.visible)
            compare(actions.width, 60)
            compare(Find.named(row, "rowView").mapToItem(scene, 0, 0).x, -60)
            // The strip fills exactly the gap the row leaves.
            compare(actions.mapToItem(scene, 0, 0).x, 380 - 60)
            RowSwipeManager.handleRowSwipe(0, RowSwipeManager.PhaseEnded)
            tryCompare(RowSwipeManager, "activeRowId", "", 5000)
            verify(!actions.visible)
        }

        function test_secondRowTakesOver() {
            harness.seed(3)
            verify(harness.start())
            const view = makeList()
            const first = Find.named(rowOf(view, 0), "rowView")
            const second = Find.named(rowOf(view, 1), "rowView")
            const x = item => item.mapToItem(scene, 0, 0).x
            mouseMove(first, 150, 20)
            swipe([-100, -100])
            tryVerify(() => x(first) === -216, 2000)

            // The pointer moves on to the next row, whose swipe closes the first on its own.
            mouseMove(second, 150, 20)
            RowSwipeManager.handleRowSwipe(0, RowSwipeManager.PhaseBegan)
            RowSwipeManager.handleRowSwipe(-40, RowSwipeManager.PhaseChanged)
            compare(x(second), -40)
            // Where the first row is at each step of its slide: a busy machine may take the steps
            // later than a fixed moment would expect them.
            const slide = []
            const step = () => slide.push(x(first))
            RowSwipeManager.closingOffsetChanged.connect(step)
            tryVerify(() => x(first) === 0, 5000)
            RowSwipeManager.closingOffsetChanged.disconnect(step)
            verify(slide.some(at => at > -216 && at < 0), "the first row jumped shut: " + slide)
            verify(!Find.named(rowOf(view, 0), "actionStrip").visible)
            compare(x(second), -40)
            RowSwipeManager.handleRowSwipe(0, RowSwipeManager.PhaseEnded)
            tryVerify(() => x(second) === 0, 5000)
        }

        function test_tapClosesARevealedRowFirst() {
            harness.seed(3)
            verify(harness.start())
            const view = makeList()
            const row = rowOf(view, 0)
            mouseMove(row, 150, 20)
            swipe([-100, -100])
            verify(RowSwipeManager.isRevealed)
            compare(RowSwipeManager.activeRowId, view.model.get(0).uid)

            mouseClick(rowOf(view, 2), 100, 20)
            compare(opened.count, 1)
            compare(opened.signalArguments[0][0].uid, view.model.get(2).uid)
            compare(RowSwipeManager.rawOffset, 0)
            tryCompare(RowSwipeManager, "swipeOffset", 0, 5000)
            tryCompare(RowSwipeManager, "activeRowId", "", 5000)
        }

        function test_keysMoveTheHighlightAndOpen() {
            harness.seed(30)
            verify(harness.start())
            const view = makeList()
            view.forceActiveFocus()
            verify(view.listView.activeFocus)
            compare(view.listView.currentIndex, -1)

            keyClick(Qt.Key_Down)
            compare(view.listView.currentIndex, 0)
            verify(Find.named(rowOf(view, 0), "rowView").highlighted)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Up)
            compare(view.listView.currentIndex, 1)
            verify(!Find.named(rowOf(view, 0), "rowView").highlighted)
            verify(Find.named(rowOf(view, 1), "rowView").highlighted)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            compare(view.listView.currentIndex, 0)

            keyClick(Qt.Key_Return)
            compare(opened.count, 1)
            compare(opened.signalArguments[0][0].uid, view.model.get(0).uid)

            // Going down far scrolls the highlighted row into view.
            for (let i = 0; i < 15; ++i)
                keyClick(Qt.Key_Down)
            compare(view.listView.currentIndex, 15)
            const row = rowOf(view, 15)
            const top = row.mapToItem(view.listView, 0, 0).y
            verify(top >= 0 && top + row.height <= view.listView.height, "row at " + top)
            keyClick(Qt.Key_Enter)
            compare(opened.count, 2)
            compare(opened.signalArguments[1][0].uid, view.model.get(15).uid)
        }

        function test_refreshKeepsTheScrollPosition() {
            harness.seed(19)
            const building = harness.add(30 * minute, "BUILDING", "", true)
            verify(harness.start())
            const view = makeList()
            const index = view.model.indexOf(building)
            verify(index > 10)
            view.listView.positionViewAtIndex(index, ListView.Center)
            waitForRendering(view)
            const contentY = view.listView.contentY
            verify(contentY > 300)
            const row = Find.row(view, building)
            verify(row)
            const before = row.mapToItem(scene, 0, 0).y

            harness.setState(building, "ERROR")
            harness.store.startRefresh()
            verify(harness.settle())
            // The same row, updated where it was.
            compare(Find.named(row, "stateTitle").text, "Error")
            compare(Find.row(view, building), row)
            compare(view.listView.contentY, contentY)
            compare(row.mapToItem(scene, 0, 0).y, before)
        }
    }
}
