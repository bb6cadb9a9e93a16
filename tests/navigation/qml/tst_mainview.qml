import QtQuick
import QtTest
import com.quorvane.components
import com.quorvane.views.list
import com.quorvane.views.navigation

// Page navigation: the slides and their offsets, the cross-fading top bar, the settings toggle,
// Escape, and touchpad swipes sent as wheel events through the view's own swipe monitor.
Item {
    id: scene

    width: 380
    height: 500

    Component {
        id: mainComponent

        MainView {
            width: 380
            height: 500
            store: fixture.store
        }
    }

    TestCase {
        id: testCase

        name: "MainView"
        when: windowShown

        // Qt::ScrollPhase
        readonly property int scrollBegin: 1
        readonly property int scrollUpdate: 2
        readonly property int scrollEnd: 3

        property var main: null

        function initTestCase() {
            tryVerify(() => fixture.store.deployments.length > 1, 10000, "the store loads its deployments")
        }

        function init() {
            main = createTemporaryObject(mainComponent, scene)
            verify(main)
            main.forceActiveFocus()
        }

        function part(name) {
            const item = findChild(main, name)
            verify(item, name)
            return item
        }

        function deployment(i) {
            return fixture.store.deployments[i]
        }

        // When, after start, the destination first became the list, and where the page was then.
        function watchFlip() {
            const flip = { at: -1, offset: -1, start: Date.now() }
            const seen = () => {
                if (flip.at < 0 && main.currentDestination.kind === "list") {
                    flip.at = Date.now() - flip.start
                    flip.offset = main.swipeOffset
                }
            }
            main.currentDestinationChanged.connect(seen)
            return flip
        }

        function openAndSettle(d) {
            main.openDetail(d)
            tryCompare(part("frontPage"), "x", 0, 2000)
        }

        // A two-finger swipe as the compositor sends it: a begin without a delta, a first movement
        // that shows the way (it begins the gesture and moves nothing), then the movement.
        function swipe(deltas, end) {
            const at = part("stage")
            fixture.scroll(at, scrollBegin, 0, 0)
            fixture.scroll(at, scrollUpdate, deltas[0] < 0 ? -1 : 1, 0)
            for (const dx of deltas)
                fixture.scroll(at, scrollUpdate, dx, 0)
            if (end)
                fixture.scroll(at, scrollEnd, 0, 0)
        }

        function test_openSlidesThePageInAndTheListAThirdAway() {
            const d = deployment(0)
            const front = part("frontPage")
            const listLayer = part("listLayer")
            compare(front.visible, false)

            main.openDetail(d)
            // Before the first frame: the page just off the right edge, the list in place.
            compare(main.currentDestination.kind, "detail")
            compare(main.currentDestination.deployment.uid, d.uid)
            compare(main.isListPageShown, false)
            compare(front.visible, true)
            compare(front.x, 380)
            compare(listLayer.x, 0)
            compare(main.detailProgress, 0)

            // Every frame on the way keeps the list at a third of the page's distance.
            for (let frames = 0; front.x > 0 && frames < 200; ++frames) {
                fuzzyCompare(listLayer.x, (front.x / 380 - 1) * 380 / 3, 0.001)
                fuzzyCompare(main.detailProgress, 1 - front.x / 380, 0.001)
                wait(16)
            }
            compare(front.x, 0)
            fuzzyCompare(listLayer.x, -126.67, 0.005)
            compare(main.detailProgress, 1)
            compare(part("projectName").text, d.name)
            compare(part("backBar").opacity, 1)
            compare(part("pickersLayer").opacity, 0)
            compare(part("backBarStatus").visible, true)
            compare(part("backBarStatus").state, d.state)
        }

        function test_rowTapOpensItsDeployment() {
            const list = part("deploymentList")
            tryVerify(() => list.itemAtIndex(1) !== null, 5000)
            const row = list.itemAtIndex(1)
            mouseClick(row, 60, row.height / 2)
            compare(main.currentDestination.kind, "detail")
            compare(main.currentDestination.deployment.uid, deployment(1).uid)
            tryCompare(part("frontPage"), "x", 0, 2000)
            compare(part("projectName").text, deployment(1).name)
            // The page covers the list: a click over another row reaches no row.
            const other = list.itemAtIndex(3)
            verify(other)
            mouseClick(part("frontPage"), 200, other.mapToItem(part("frontPage"), 0, other.height / 2).y)
            compare(main.currentDestination.deployment.uid, deployment(1).uid)
            compare(part("frontPage").x, 0)
        }

        function test_backBarFollowsTheShownDeploymentsState() {
            const d = fixture.store.deployments.find(x => x.state === "READY")
            verify(d, "a ready deployment")
            openAndSettle(d)
            const status = part("backBarStatus")
            compare(status.state, "READY")
            fixture.setDeploymentState(d.uid, "ERROR")
            fixture.tick()
            tryCompare(status, "state", "ERROR", 5000)
            // The page itself still shows the deployment it was opened with.
            compare(main.currentDestination.deployment.uid, d.uid)
            fixture.setDeploymentState(d.uid, "READY")
            fixture.tick()
            tryCompare(status, "state", "READY", 5000)
            tryVerify(() => fixture.pendingTasks() === 0, 5000)
        }

        // Every deployment's page opens at its top, also when the page is reused from the last one.
        function test_detailPageOpensAtTheTop_data() {
            return [
                { tag: "another deployment", first: 0, second: 1 },
                { tag: "the same deployment again", first: 1, second: 1 },
            ]
        }

        function test_detailPageOpensAtTheTop(data) {
            openAndSettle(deployment(data.first))
            const scroll = part("detailScroll")
            verify(scroll.contentHeight > scroll.height, "the page scrolls")
            scroll.contentY = scroll.contentHeight - scroll.height
            waitForRendering(scroll)
            main.goBack()
            tryCompare(main, "isListPageShown", true, 2000)

            openAndSettle(deployment(data.second))
            const reopened = part("detailScroll")
            compare(reopened.contentY, reopened.originY)
            compare(part("projectName").text, deployment(data.second).name)
            const top = part("projectSection").mapToItem(reopened, 0, 0).y
            verify(top >= 0 && top < reopened.height, "the project is in view at " + top)
        }

        function test_backBarTakesThePointerFromHalfWay_data() {
            // Swiped this far back, the page covers 1 - offset / 380 of the stage.
            return [
                { tag: "covering 47 %", offset: 200, backBar: false },
                { tag: "covering exactly half", offset: 190, backBar: true },
                { tag: "covering 53 %", offset: 180, backBar: true },
            ]
        }

        function test_backBarTakesThePointerFromHalfWay(data) {
            openAndSettle(deployment(0))
            swipe([data.offset], false)
            compare(main.swipeOffset, data.offset)
            const backBar = part("backBar")
            const pickers = part("pickersLayer")
            fuzzyCompare(backBar.opacity, 1 - data.offset / 380, 0.0001)
            fuzzyCompare(pickers.opacity, data.offset / 380, 0.0001)
            compare(backBar.enabled, data.backBar)
            compare(pickers.enabled, !data.backBar)

            // A click on Back goes back only when the back bar takes the pointer.
            mouseClick(part("backButton"))
            if (data.backBar) {
                tryVerify(() => main.currentDestination.kind === "list", 5000)
            } else {
                // Longer than the slide back would take.
                wait(400)
                compare(main.currentDestination.kind, "detail")
            }
        }

        function test_releaseCompletesOnlyPastThirtyFivePercent_data() {
            return [
                { tag: "34 %", dx: 129, completes: false },
                { tag: "exactly 35 %", dx: 133, completes: false },
                { tag: "36 %", dx: 137, completes: true },
            ]
        }

        function test_releaseCompletesOnlyPastThirtyFivePercent(data) {
            const d = deployment(1)
            openAndSettle(d)
            swipe([60, data.dx - 60], false)
            compare(main.isSwiping, true)
            compare(main.swipeOffset, data.dx)
            const flip = watchFlip()
            fixture.scroll(part("stage"), scrollEnd, 0, 0)

            if (data.completes) {
                compare(main.swipeCompleted, true)
                compare(main.currentDestination.kind, "detail")
                tryVerify(() => main.currentDestination.kind === "list", 5000)
                // The list is current only once the page has slid out, 0.2 s after the release.
                verify(flip.at >= 195, "flipped after " + flip.at + " ms")
                verify(flip.offset >= data.dx, "the page was at " + flip.offset + " when the list came")
                compare(main.isListPageShown, true)
                compare(main.swipeOffset, 0)
                compare(main.isSwiping, false)
                compare(main.swipeCompleted, false)
                compare(main.lastDetail.uid, d.uid)
                compare(part("frontPage").visible, false)
                compare(part("listLayer").x, 0)
            } else {
                tryCompare(main, "swipeOffset", 0, 5000)
                compare(main.currentDestination.kind, "detail")
                tryCompare(main, "isSwiping", false, 5000)
                compare(main.isListPageShown, false)
                fuzzyCompare(part("listLayer").x, -126.67, 0.005)
            }
        }

        function test_pageFollowsTheFingersButNotPastItsPlace() {
            openAndSettle(deployment(0))
            swipe([-50], false)
            compare(main.swipeOffset, 0)
            swipe([100, -30], false)
            compare(main.swipeOffset, 70)
            fixture.scroll(part("stage"), scrollUpdate, -200, 0)
            compare(main.swipeOffset, 0)
            compare(part("frontPage").x, 0)
            fixture.scroll(part("stage"), scrollUpdate, 1000, 0)
            compare(main.swipeOffset, 380)
        }

        function test_swipesOnTheListNeverMovePages() {
            const front = part("frontPage")
            // Even after a page was shown, which leaves a detail page ready under the list.
            openAndSettle(deployment(0))
            main.goBack()
            tryVerify(() => main.currentDestination.kind === "list", 5000)
            // They go to the row under the pointer instead.
            RowSwipeManager.hoverRow("row-under-test", 216)
            swipe([-60, -40], false)
            compare(RowSwipeManager.activeRowId, "row-under-test")
            compare(RowSwipeManager.swipeOffset, -100)
            fixture.scroll(part("stage"), scrollEnd, 0, 0)
            compare(RowSwipeManager.isRevealed, true)
            RowSwipeManager.closeActiveRow()
            RowSwipeManager.hoveredRowId = ""
            swipe([200, 200], true)
            compare(main.currentDestination.kind, "list")
            compare(main.swipeOffset, 0)
            compare(main.isSwiping, false)
            compare(front.visible, false)
            // Asked directly too.
            main.handlePageSwipe(200, SwipeEventMonitor.Changed)
            compare(main.swipeOffset, 0)
        }

        function test_eventsWhileASwipeFinishesAreIgnored() {
            openAndSettle(deployment(0))
            const flip = watchFlip()
            swipe([200], true)
            compare(main.swipeCompleted, true)
            // A new gesture, and a direct call, while it finishes.
            swipe([-150, -50], false)
            main.handlePageSwipe(-100, SwipeEventMonitor.Changed)
            verify(main.swipeOffset >= 200, "moved back to " + main.swipeOffset)
            compare(main.isSwiping, true)
            fixture.scroll(part("stage"), scrollEnd, 0, 0)
            tryVerify(() => main.currentDestination.kind === "list", 5000)
            verify(flip.offset >= 200, "the page was at " + flip.offset + " when the list came")
            compare(main.swipeCompleted, false)
            compare(main.swipeOffset, 0)
        }

        function test_goBackKeepsTheDestinationUntilThePageHasLeft() {
            const d = deployment(0)
            openAndSettle(d)
            const flip = watchFlip()
            // Whether the page moved on the way, seen at each step rather than polled.
            let moved = false
            const step = () => { moved = moved || main.swipeOffset > 0 }
            main.swipeOffsetChanged.connect(step)
            main.goBack()
            compare(main.lastDetail.uid, d.uid)
            compare(main.currentDestination.kind, "detail")
            tryVerify(() => main.currentDestination.kind === "list", 5000)
            main.swipeOffsetChanged.disconnect(step)
            verify(moved, "the page did not slide")
            verify(flip.at >= 245, "flipped after " + flip.at + " ms")
            verify(flip.offset > 0, "the page was back in place before the list came")
            compare(main.swipeOffset, 0)
            compare(main.isListPageShown, true)
            compare(part("listLayer").x, 0)
            compare(part("pickersLayer").enabled, true)
        }

        // A page whose back is not the list: back lands on that page, in front and in place, and
        // the list stays covered.
        function test_backToAPageOtherThanTheList() {
            const d = deployment(0)
            const overSettings = Object.freeze(Object.assign({}, NavigationDestination.detail(d),
                                                             { back: NavigationDestination.settings }))
            main.show(overSettings)
            tryCompare(part("frontPage"), "x", 0, 2000)
            main.goBack()
            tryVerify(() => main.currentDestination.kind === "settings", 5000)
            compare(main.swipeOffset, 0)
            compare(main.isListPageShown, false)
            verify(findChild(main, "settingsPage"))
            compare(part("listPage").enabled, false)
            // From there back goes on to the list.
            main.goBack()
            tryVerify(() => main.currentDestination.kind === "list", 5000)
            compare(main.isListPageShown, true)
        }

        // The page in front asks for another by its kind; it slides in like any other.
        function test_aPageAsksForAnother() {
            openAndSettle(deployment(0))
            part("frontPage").navigate("settings")
            compare(main.currentDestination.kind, "settings")
            compare(main.swipeOffset, 380)
            tryCompare(part("frontPage"), "x", 0, 2000)
            verify(findChild(main, "settingsPage"))
        }

        function test_delayedFlipRunsEvenAfterAnotherOpen() {
            // A scheduled flip to the list is never cancelled: opening again within the slide-out
            // still lands on the list when it runs.
            openAndSettle(deployment(0))
            main.goBack()
            main.openDetail(deployment(1))
            compare(main.currentDestination.kind, "detail")
            tryVerify(() => main.currentDestination.kind === "list", 5000)
            compare(main.isListPageShown, true)
        }

        function test_settingsButton() {
            const button = part("settingsButton")
            const icon = findChild(button, "icon")
            compare(icon.text, Theme.symbol("gearshape"))

            // From the list: settings slides in; the button closes it again.
            mouseClick(button)
            compare(main.currentDestination.kind, "settings")
            compare(main.isListPageShown, false)
            compare(icon.text, Theme.symbol("xmark"))
            tryCompare(part("frontPage"), "x", 0, 2000)
            verify(findChild(main, "settingsPage"))
            // The list page slid the whole width away and takes no input.
            compare(part("listPage").x, -380)
            compare(part("listPage").enabled, false)
            mouseClick(button)
            compare(main.currentDestination.kind, "settings")
            tryVerify(() => main.currentDestination.kind === "list", 5000)
            compare(icon.text, Theme.symbol("gearshape"))

            // From a detail page: settings opens over the list page.
            openAndSettle(deployment(0))
            compare(icon.text, Theme.symbol("gearshape"))
            mouseClick(button)
            compare(main.currentDestination.kind, "settings")
            compare(part("listPage").x, 0)
            tryCompare(part("listPage"), "x", -380, 2000)
            verify(findChild(main, "settingsPage"))
            verify(!findChild(main, "detailPage"))
            compare(main.detailProgress, 0)
            mouseClick(button)
            tryVerify(() => main.currentDestination.kind === "list", 5000)
            compare(part("listPage").x, 0)
        }

        function test_escapeGoesBackFromAPage_data() {
            return [
                { tag: "detail", open: () => main.openDetail(deployment(0)) },
                { tag: "settings", open: () => main.toggleSettings() },
            ]
        }

        function test_escapeGoesBackFromAPage(data) {
            data.open()
            tryCompare(part("frontPage"), "x", 0, 2000)
            keyClick(Qt.Key_Escape)
            tryVerify(() => main.currentDestination.kind === "list", 5000)
        }

        // The sign-out question closed, the keyboard is on its button again, and Escape goes back
        // from the settings and, after that, from a deployment's page (it closed the popup).
        function test_escapeGoesBackAfterTheSignOutQuestion_data() {
            return [{ tag: "Escape", close: "escape" }, { tag: "Cancel", close: "cancel" }]
        }

        function test_escapeGoesBackAfterTheSignOutQuestion(data) {
            main.toggleSettings()
            tryCompare(part("frontPage"), "x", 0, 2000)
            const settings = part("settingsPage")
            const signOut = findChild(settings, "signOutButton")
            signOut.forceActiveFocus()
            keyClick(Qt.Key_Space)
            let dialog = null
            tryVerify(() => (dialog = findChild(settings, "signOutConfirmation")) && dialog.opened, 3000)
            if (data.close === "escape")
                keyClick(Qt.Key_Escape)
            else
                mouseClick(findChild(dialog.contentItem, "dialogCancel"))
            tryVerify(() => !findChild(settings, "signOutConfirmation"), 3000)
            compare(main.Window.activeFocusItem, signOut)
            keyClick(Qt.Key_Escape)
            tryVerify(() => main.currentDestination.kind === "list", 5000)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryCompare(part("frontPage"), "x", 0, 2000)
            keyClick(Qt.Key_Escape)
            tryVerify(() => main.currentDestination.kind === "list", 5000)
        }

        function test_keyboardGoesToThePageInFront() {
            // On the list, Down and Return open the highlighted row.
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(main.currentDestination.kind, "detail")
            const opened = main.currentDestination.deployment.uid
            compare(opened, deployment(1).uid)
            tryCompare(part("frontPage"), "x", 0, 2000)
            // The page has the keyboard, and with it a screen reader's focus.
            compare(main.Window.activeFocusItem, part("detailPage"))
            // Under a page, the list's keys do nothing.
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(main.currentDestination.deployment.uid, opened)
            compare(main.swipeOffset, 0)
            keyClick(Qt.Key_Escape)
            tryVerify(() => main.currentDestination.kind === "list", 5000)
            // Back on the list, the keys reach it again.
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(main.currentDestination.kind, "detail")
            compare(main.currentDestination.deployment.uid, deployment(2).uid)
            // The Back button, reached by the keyboard, goes back.
            tryCompare(part("frontPage"), "x", 0, 2000)
            part("backButton").forceActiveFocus()
            keyClick(Qt.Key_Space)
            tryVerify(() => main.currentDestination.kind === "list", 5000)
        }

        // The list holds the keyboard itself, or through its picked row.
        function inList(item) {
            const list = part("deploymentList")
            for (let up = item; up; up = up.parent) {
                if (up === list)
                    return true
            }
            return false
        }

        // The ring of the control that has the keyboard: its own, or for the list the picked row's.
        function ringOf(item) {
            if (inList(item)) {
                const list = part("deploymentList")
                const row = list.currentItem ? findChild(list.currentItem, "rowView") : null
                return row ? findChild(row, "focusRing") : null
            }
            return findChild(item, "focusRing")
        }

        // Tab goes round the header, the pickers and the list and comes back to the list; every
        // stop shows its ring, in both appearances.
        function test_tabComesBackToTheList_data() {
            return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
        }

        function test_tabComesBackToTheList(data) {
            fixture.setDark(data.dark)
            const list = part("deploymentList")
            tryVerify(() => list.count > 1, 5000)
            keyClick(Qt.Key_Down)
            verify(list.activeFocus)
            const window = main.Window.window
            const seen = []
            for (let i = 0; i < 12; ++i) {
                keyClick(Qt.Key_Tab)
                const focused = window.activeFocusItem
                verify(focused, "something holds the keyboard after Tab " + (i + 1))
                const ring = ringOf(focused)
                verify(ring, "no ring on " + focused.objectName)
                verify(ring.visible, "the ring of " + focused.objectName + " is not shown")
                compare(ring.border.color, Theme.focusRing)
                seen.push(inList(focused) ? "deploymentList" : focused.objectName)
                if (inList(focused))
                    break
            }
            verify(seen.indexOf("refreshButton") >= 0, "Tab reached " + seen)
            verify(seen.indexOf("settingsButton") >= 0, "Tab reached " + seen)
            compare(seen[seen.length - 1], "deploymentList", "Tab reached " + seen)
            // Back on the list, Return still opens the picked row.
            keyClick(Qt.Key_Return)
            compare(main.currentDestination.kind, "detail")
            fixture.setDark(false)
        }

        function test_destinationEquality_data() {
            const a = deployment(0)
            const b = deployment(1)
            // The same deployment in a later form: only the uid counts.
            const aLater = { uid: a.uid, name: a.name + " (renamed)", state: "ERROR" }
            const D = NavigationDestination
            return [
                { tag: "list, list", x: D.list, y: D.list, equal: true },
                { tag: "settings, settings", x: D.settings, y: D.settings, equal: true },
                { tag: "list, settings", x: D.list, y: D.settings, equal: false },
                { tag: "same uid", x: D.detail(a), y: D.detail(aLater), equal: true },
                { tag: "other uid", x: D.detail(a), y: D.detail(b), equal: false },
                { tag: "detail, list", x: D.detail(a), y: D.list, equal: false },
            ]
        }

        function test_destinationEquality(data) {
            compare(NavigationDestination.equal(data.x, data.y), data.equal)
            compare(NavigationDestination.equal(data.y, data.x), data.equal)
        }
    }
}
