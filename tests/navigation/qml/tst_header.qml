import QtQuick
import QtTest
import com.quorvane.components
import com.quorvane.views.navigation

// The header: the spinner for exactly as long as a refresh asked for here runs, the buttons'
// hover fill as drawn, and the settings icon.
Rectangle {
    id: scene

    width: 380
    height: 80
    color: "white"

    Component {
        id: headerComponent

        HeaderView {
            width: 380
            store: fixture.store
        }
    }

    SignalSpy {
        id: settingsSpy
        signalName: "settingsTapped"
    }

    TestCase {
        name: "HeaderView"
        when: windowShown

        property var header: null

        function initTestCase() {
            tryVerify(() => fixture.store.deployments.length > 0, 10000, "the store loads")
            tryVerify(() => fixture.pendingTasks() === 0, 10000)
        }

        function init() {
            header = createTemporaryObject(headerComponent, scene)
            verify(header)
            settingsSpy.clear()
            settingsSpy.target = header
        }

        function cleanup() {
            fixture.releaseHeld()
            tryCompare(header, "isManualRefreshing", false, 5000)
        }

        function part(name) {
            const item = findChild(header, name)
            verify(item, name)
            return item
        }

        function test_spinnerShowsExactlyWhileTheRefreshRuns() {
            const spinner = part("refreshSpinner")
            const button = part("refreshButton")
            compare(spinner.active, false)
            fixture.holdDeployments()
            const before = fixture.deploymentRequests()
            compare(button.Accessible.description, "")

            mouseClick(button)
            compare(header.isManualRefreshing, true)
            compare(spinner.active, true)
            compare(spinner.item.visible, true)
            // A screen reader hears what the spinner shows.
            compare(button.Accessible.description, "Refreshing")
            tryVerify(() => fixture.heldCount() === 1, 5000)

            // A second tap while it runs asks for nothing more.
            mouseClick(button)
            header.refresh()
            wait(200)
            compare(fixture.deploymentRequests(), before + 1)
            // However long the service takes.
            compare(spinner.active, true)

            fixture.releaseHeld()
            tryCompare(spinner, "active", false, 5000)
            compare(header.isManualRefreshing, false)
            compare(button.Accessible.description, "")

            // Free again afterwards.
            mouseClick(button)
            compare(spinner.active, true)
            tryCompare(spinner, "active", false, 5000)
            compare(fixture.deploymentRequests(), before + 2)
        }

        function test_timerRefreshShowsNoSpinner() {
            fixture.holdDeployments()
            fixture.tick()
            tryVerify(() => fixture.heldCount() === 1, 5000)
            compare(part("refreshSpinner").active, false)
            compare(header.isManualRefreshing, false)
            fixture.releaseHeld()
            tryVerify(() => fixture.pendingTasks() === 0, 5000)
        }

        function test_hoverFadesInTheFill_data() {
            return [{ tag: "refresh", name: "refreshButton" }, { tag: "settings", name: "settingsButton" }]
        }

        function test_hoverFadesInTheFill(data) {
            const button = part(data.name)
            const fill = findChild(button, "fill")
            compare(button.width, 28)
            compare(button.height, 28)
            compare(fill.opacity, 0)

            mouseMove(button, 14, 14)
            compare(button.hovered, true)
            // It fades rather than jumps.
            verify(fill.opacity < 1, "opacity " + fill.opacity)
            tryCompare(fill, "opacity", 1, 1000)
            wait(50)
            // Drawn: the subtle fill just inside the left edge, clear of the icon and the corners.
            const image = grabImage(scene)
            const at = button.mapToItem(scene, 3, 14)
            const pixel = image.pixel(Math.round(at.x), Math.round(at.y))
            verify(Qt.colorEqual(pixel, Theme.subtleFill), "pixel " + pixel + " instead of " + Theme.subtleFill)
            const outside = button.mapToItem(scene, -3, 14)
            verify(Qt.colorEqual(image.pixel(Math.round(outside.x), Math.round(outside.y)), "white"))

            mouseMove(scene, 5, 75)
            tryCompare(fill, "opacity", 0, 1000)
        }

        function test_settingsIconAndTap() {
            const button = part("settingsButton")
            const icon = findChild(button, "icon")
            compare(icon.text, Theme.symbol("gearshape"))
            compare(button.Accessible.name, "Settings")
            header.showSettings = true
            compare(icon.text, Theme.symbol("xmark"))
            mouseClick(button)
            compare(settingsSpy.count, 1)
            header.showSettings = false
            compare(icon.text, Theme.symbol("gearshape"))
        }

        function test_keysPressTheButtons() {
            const settings = part("settingsButton")
            settings.forceActiveFocus()
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            compare(settingsSpy.count, 2)

            // The refresh button's keys are ignored while its refresh runs, like its taps.
            fixture.holdDeployments()
            const refresh = part("refreshButton")
            refresh.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(header.isManualRefreshing, true)
            tryVerify(() => fixture.heldCount() === 1, 5000)
            const requests = fixture.deploymentRequests()
            keyClick(Qt.Key_Space)
            wait(100)
            compare(fixture.deploymentRequests(), requests)
        }

        // A held key presses a button once: its repeats neither press it again nor reach the bar.
        function test_aHeldKeyPressesOnce_data() {
            return [{ tag: "Return", key: Qt.Key_Return }, { tag: "Space", key: Qt.Key_Space },
                    { tag: "Enter", key: Qt.Key_Enter }]
        }

        function test_aHeldKeyPressesOnce(data) {
            const settings = part("settingsButton")
            settings.forceActiveFocus()
            fixture.holdKey(settings, data.key, 5)
            compare(settingsSpy.count, 1)
            verify(settings.activeFocus)
        }

        function test_wordmarkHeight() {
            const mark = part("wordmark")
            compare(mark.height, 14)
            verify(mark.width > 14, "width " + mark.width)
            compare(header.height, 52)
        }
    }
}
