import QtQuick
import QtTest
import com.quorvane.components
import com.quorvane.views.list
import "Find.js" as Find
import "../../components/qml/Pixels.js" as Pixels

// Which state the list shows, its banner, dividers and the footer that loads older pages.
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
        name: "ListStates"
        when: windowShown

        function init() {
            harness.reset()
        }

        function makeList(height) {
            const view = createTemporaryObject(listComponent, scene,
                                               { store: harness.store, width: 380, height: height || 500 })
            verify(view)
            return view
        }

        // Exactly the named state's part is visible.
        function shows(view, name) {
            for (const part of ["loadingState", "emptyState", "errorState", "deploymentList"])
                compare(findChild(view, part).visible, part === name, part)
        }

        function test_loadingThenList() {
            harness.seed(3)
            harness.holdDeployments()
            harness.startLater()
            const view = makeList()
            tryVerify(() => harness.held() === 1, 5000)
            compare(view.shownState, "loading")
            shows(view, "loadingState")
            verify(Find.byText(view, "Loading deployments...").visible)

            harness.release()
            tryCompare(view, "shownState", "list", 5000)
            shows(view, "deploymentList")
            compare(view.listView.count, 3)
        }

        function test_loadingAgainKeepsTheList() {
            harness.seed(3)
            verify(harness.start())
            const view = makeList()
            harness.holdUser()
            harness.reloadAll()
            tryVerify(() => harness.held() === 1, 5000)
            verify(harness.store.isLoading)
            compare(view.shownState, "list")
            shows(view, "deploymentList")
            harness.release()
            tryCompare(harness.store, "isLoading", false, 5000)
            compare(view.listView.count, 3)
        }

        // The rows of the earlier choice are not shown as the new one's while it answers.
        function test_loadingAfterAProjectSwitch() {
            harness.seed(3)
            verify(harness.start())
            const view = makeList()
            compare(view.listView.count, 3)
            harness.holdDeployments()
            harness.selectProject()
            tryVerify(() => harness.held() === 1, 5000)
            compare(view.shownState, "loading")
            shows(view, "loadingState")
            harness.release()
            tryCompare(view, "shownState", "list", 5000)
            compare(view.listView.count, 3)
        }

        function test_empty() {
            verify(harness.start())
            const view = makeList()
            compare(view.shownState, "empty")
            shows(view, "emptyState")
            verify(Find.byText(view, "No deployments").visible)
            // All projects: no mention of one.
            verify(!findChild(view, "forThisProject").visible)

            harness.selectProject()
            verify(harness.settle())
            compare(view.shownState, "empty")
            verify(findChild(view, "forThisProject").visible)
            compare(findChild(view, "forThisProject").text, "for this project")
        }

        function test_errorThenTryAgain() {
            harness.seed(2)
            harness.failDeployments(500, 1)
            verify(harness.start())
            const view = makeList()
            compare(view.shownState, "error")
            shows(view, "errorState")
            verify(Find.byText(view, "Couldn't load deployments").visible)
            verify(harness.store.error !== "")
            compare(findChild(view, "errorText").text, harness.store.error)

            const button = findChild(view, "tryAgain")
            // The words drawn inside the button, not the button's own text property.
            let label = null
            for (let i = 0; i < button.children.length && label === null; ++i)
                label = Find.byText(button.children[i], "Try again")
            verify(label !== null, "the button draws no \"Try again\"")
            verify(label.visible && label.width > 0 && label.opacity > 0, "the \"Try again\" label is not shown")
            mouseClick(button)
            tryCompare(view, "shownState", "list", 5000)
            compare(view.listView.count, 2)
            compare(harness.store.error, "")
        }

        function test_bannerOverKeptRows() {
            harness.seed(3)
            verify(harness.start())
            const view = makeList()
            const banner = findChild(view, "errorBanner")
            verify(!banner.visible)
            compare(view.listView.y, 0)

            harness.failDeployments(500, 1)
            harness.store.startRefresh()
            verify(harness.settle())
            verify(harness.store.error !== "")
            compare(view.shownState, "list")
            verify(banner.visible)
            compare(findChild(view, "bannerText").text, harness.store.error)
            compare(view.listView.count, 3)
            // The rows sit below the banner, not under it.
            compare(view.listView.y, banner.height)
            verify(banner.height >= 11 + 16)

            // Red at 8 % over the page, left of the icon.
            const image = grabImage(scene)
            const fill = Pixels.at(image, scene, banner, 6, banner.height / 2)
            const page = Theme.pageBackground
            const red = Theme.errorRed
            const expected = Qt.rgba(page.r + (red.r - page.r) * 0.08, page.g + (red.g - page.g) * 0.08,
                                     page.b + (red.b - page.b) * 0.08, 1)
            verify(Pixels.distance(fill, expected) <= 2, Pixels.describe(fill))

            // The next good refresh takes it away.
            harness.store.startRefresh()
            verify(harness.settle())
            verify(!banner.visible)
            compare(view.listView.y, 0)
        }

        function test_dividersStopAtTheLastRow() {
            harness.seed(3)
            verify(harness.start())
            const view = makeList()
            const uids = [0, 1, 2].map(i => view.model.get(i).uid)
            const image = grabImage(scene)
            for (let i = 0; i < 3; ++i) {
                const row = Find.row(view, uids[i])
                verify(row, "row " + i)
                const divider = Find.named(row, "divider")
                compare(divider.visible, i < 2, "divider of row " + i)
                const line = divider.mapToItem(scene, 0, 0).y
                if (i < 2) {
                    compare(divider.mapToItem(scene, 0, 0).x, 42)
                    compare(divider.width, 380 - 42)
                    // Drawn from 42 on; the row's own ground before it.
                    verify(Pixels.distance(Pixels.at(image, scene, scene, 60, line), Theme.divider) <= 1)
                    verify(Pixels.distance(Pixels.at(image, scene, scene, 41, line), Theme.pageBackground) <= 1)
                } else {
                    const below = row.mapToItem(scene, 0, row.height).y
                    verify(Pixels.distance(Pixels.at(image, scene, scene, 200, below), Theme.pageBackground) <= 1)
                }
            }
        }

        function test_footerLoadsOlderPagesOnScreen() {
            harness.seed(45)
            verify(harness.start())
            const view = makeList()
            compare(view.listView.count, 20)
            verify(harness.store.nextPage !== null)
            const footer = findChild(view.listView.footerItem, "loadMoreFooter")
            verify(footer.visible)
            // Off screen: nothing loads.
            verify(!footer.onScreen)
            wait(50)
            const before = harness.deploymentRequests()
            compare(view.listView.count, 20)

            view.listView.positionViewAtEnd()
            tryCompare(view.listView, "count", 40, 5000)
            verify(harness.settle())
            // The new rows push the footer off screen again: the load stops there.
            verify(!footer.onScreen)
            compare(harness.deploymentRequests(), before + 1)

            view.listView.positionViewAtEnd()
            tryCompare(view.listView, "count", 45, 5000)
            verify(harness.settle())
            compare(harness.store.nextPage, null)
            verify(!view.listView.footerItem.visible)
            compare(view.listView.footerItem.height, 0)
        }

        function test_footerLoadsAgainWhileOnScreen() {
            harness.seed(65)
            verify(harness.start())
            // Tall enough that the footer never leaves the screen.
            const view = makeList(20000)
            tryCompare(view.listView, "count", 65, 10000)
            verify(harness.settle())
            compare(harness.store.nextPage, null)
            compare(harness.deploymentRequests(), 4)
        }

        function test_footerButtonAfterFailure() {
            harness.seed(45)
            verify(harness.start())
            const view = makeList()
            const footer = findChild(view.listView.footerItem, "loadMoreFooter")
            const button = findChild(footer, "loadMoreButton")
            const spinner = findChild(footer, "loadMoreSpinner")
            verify(spinner.visible)
            verify(!button.visible)

            harness.failDeployments(500, 1)
            view.listView.positionViewAtEnd()
            tryCompare(harness.store, "loadMoreFailed", true, 5000)
            verify(harness.settle())
            verify(button.visible)
            verify(!spinner.visible)
            compare(Find.byText(button, "Load more").text, "Load more")
            // The failure shows over the kept rows too.
            verify(findChild(view, "errorBanner").visible)
            compare(view.listView.count, 20)

            // Pressed, it loads again with a spinner while the page is on its way.
            harness.holdDeployments()
            view.listView.positionViewAtEnd()
            mouseClick(button)
            tryVerify(() => harness.held() === 1, 5000)
            verify(harness.store.isLoadingMore)
            verify(spinner.visible)
            verify(!button.visible)
            harness.release()
            tryCompare(view.listView, "count", 40, 5000)
            verify(harness.settle())
        }
    }
}
