import QtQuick
import QtTest
import com.quorvane.components
import com.quorvane.views.list
import "Find.js" as Find
import "../../components/qml/Pixels.js" as Pixels

// The actions behind a row and in its context menu: which are offered, how they are drawn, and
// what each hands to the browser.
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
        name: "RowActions"
        when: windowShown

        readonly property var colours: ({ Visit: "actionBlue", Deployment: "deploymentAction", Logs: "logsAction" })

        function init() {
            harness.reset()
            // The pointer starts outside every row.
            mouseMove(scene, -20, -20)
            RowSwipeManager.hoveredRowId = ""
            RowSwipeManager.closeActiveRow()
            tryCompare(RowSwipeManager, "activeRowId", "", 1000)
        }

        function makeList() {
            const view = createTemporaryObject(listComponent, scene, { store: harness.store, width: 380, height: 500 })
            verify(view)
            waitForRendering(view)
            return view
        }

        function openStrip(row) {
            mouseMove(row, 150, 20)
            RowSwipeManager.handleRowSwipe(0, RowSwipeManager.PhaseBegan)
            RowSwipeManager.handleRowSwipe(-150, RowSwipeManager.PhaseChanged)
            RowSwipeManager.handleRowSwipe(-150, RowSwipeManager.PhaseChanged)
            RowSwipeManager.handleRowSwipe(0, RowSwipeManager.PhaseEnded)
            verify(RowSwipeManager.isRevealed)
            tryCompare(RowSwipeManager, "swipeOffset", -RowSwipeManager.maxReveal, 2000)
        }

        function test_actions_data() {
            const inspector = "https://vercel.com/ada/site/5Xq"
            return [
                { tag: "with inspector", url: "site-5xq.vercel.app", inspector: inspector,
                  titles: ["Visit", "Deployment", "Logs"],
                  opens: ["https://site-5xq.vercel.app", inspector, inspector + "/logs"] },
                { tag: "url that carries the scheme", url: "https://site-5xq.vercel.app", inspector: inspector,
                  titles: ["Visit", "Deployment", "Logs"],
                  opens: ["https://site-5xq.vercel.app", inspector, inspector + "/logs"] },
                { tag: "inspector absent", url: "site-5xq.vercel.app", inspector: null,
                  titles: ["Visit"], opens: ["https://site-5xq.vercel.app"] },
                { tag: "inspector a local file", url: "site-5xq.vercel.app", inspector: "file:///etc/passwd",
                  titles: ["Visit"], opens: ["https://site-5xq.vercel.app"] },
                { tag: "inspector another scheme", url: "site-5xq.vercel.app", inspector: "javascript:alert(1)",
                  titles: ["Visit"], opens: ["https://site-5xq.vercel.app"] },
                { tag: "inspector over plain http", url: "site-5xq.vercel.app", inspector: "http://vercel.com/ada/site/5Xq",
                  titles: ["Visit"], opens: ["https://site-5xq.vercel.app"] },
                { tag: "url with another scheme", url: "http://site-5xq.vercel.app/", inspector: inspector,
                  titles: ["Visit", "Deployment", "Logs"],
                  opens: ["https://site-5xq.vercel.app/", inspector, inspector + "/logs"] },
                // No host to visit: the button is there but opens nothing.
                { tag: "no url", url: "", inspector: inspector,
                  titles: ["Visit", "Deployment", "Logs"], opens: [null, inspector, inspector + "/logs"] },
            ]
        }

        function test_actions(data) {
            harness.addWithUrls(data.url, data.inspector === null ? "" : data.inspector)
            if (data.inspector === null)
                harness.dropInspectorUrls()
            verify(harness.start())
            if (data.inspector === null)
                compare(harness.store.deployments[0].inspectorUrl, "")
            const view = makeList()
            const uid = view.model.get(0).uid
            const row = Find.row(view, uid)
            const n = data.titles.length

            // The strip: side by side at 72 each when open, in its colours.
            openStrip(row)
            compare(RowSwipeManager.maxReveal, n * 72)
            const strip = Find.named(row, "actionStrip")
            compare(strip.width, n * 72)
            const image = grabImage(scene)
            for (let i = 0; i < n; ++i) {
                const button = Find.named(strip, "action_" + data.titles[i])
                verify(button && button.visible, data.titles[i])
                compare(button.x, i * 72)
                compare(button.width, 72)
                compare(button.height, Find.named(row, "rowView").height)
                const fill = Pixels.at(image, scene, button, 3, 3)
                verify(Pixels.distance(fill, Theme[colours[data.titles[i]]]) <= 1,
                       data.titles[i] + " " + Pixels.describe(fill))
                verify(Find.byText(button, data.titles[i]))
            }
            verify(!Find.named(strip, "action_Deployment") || n === 3)

            // Each button closes the row and opens its address at once.
            let expected = []
            for (let i = 0; i < n; ++i) {
                openStrip(row)
                mouseClick(Find.named(strip, "action_" + data.titles[i]))
                if (data.opens[i] !== null)
                    expected.push(data.opens[i])
                compare(harness.opened, expected)
                compare(RowSwipeManager.rawOffset, 0)
                tryCompare(RowSwipeManager, "activeRowId", "", 1000)
                compare(RowSwipeManager.swipeOffset, 0)
            }

            // The context menu offers the same, from a right-click on the row.
            for (let i = 0; i < n; ++i) {
                mouseClick(row, 120, 20, Qt.RightButton)
                tryVerify(() => view.contextMenu.isOpen, 2000)
                compare(harness.menuTitles(view.contextMenu), data.titles)
                verify(harness.choose(view.contextMenu, data.titles[i]))
                tryVerify(() => !view.contextMenu.isOpen, 2000)
                if (data.opens[i] !== null)
                    expected.push(data.opens[i])
                // The action runs once the menu is gone.
                wait(50)
                compare(harness.opened, expected)
            }
        }

        function test_menuKeyOpensTheHighlightedRowsMenu() {
            harness.addWithUrls("first.vercel.app", "", 2000)
            harness.addWithUrls("second.vercel.app", "https://vercel.com/ada/site/2nd", 1000)
            verify(harness.start())
            const view = makeList()
            view.forceActiveFocus()
            // The menu key means nothing before a row is picked.
            keyClick(Qt.Key_Menu)
            verify(!view.contextMenu.isOpen)

            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(view.listView.currentIndex, 1)
            compare(view.model.get(1).url, "first.vercel.app")
            keyClick(Qt.Key_Menu)
            tryVerify(() => view.contextMenu.isOpen, 2000)
            compare(harness.menuTitles(view.contextMenu), ["Visit"])
            verify(harness.choose(view.contextMenu, "Visit"))
            tryCompare(harness.opened, "length", 1, 2000)
            compare(harness.opened[0], "https://first.vercel.app")

            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_F10, Qt.ShiftModifier)
            tryVerify(() => view.contextMenu.isOpen, 2000)
            compare(harness.menuTitles(view.contextMenu), ["Visit", "Deployment", "Logs"])
            verify(harness.choose(view.contextMenu, "Logs"))
            tryCompare(harness.opened, "length", 2, 2000)
            compare(harness.opened[1], "https://vercel.com/ada/site/2nd/logs")
        }
    }
}
