import QtQuick
import QtTest
import com.quorvane.components
import "Pixels.js" as Pixels

// The button's fills, outline and label colours as drawn, its press and its keyboard use.
Rectangle {
    id: scene

    width: 240
    height: 80
    color: "#ff00ff"

    Component {
        id: buttonComponent

        GeistButton {
            x: 20
            y: 20
            text: "Redeploy"
        }
    }

    Component {
        id: actionComponent

        ActionButton {
            x: 20
            y: 20
            text: "Connect"
            Accessible.description: busy ? "Connecting" : ""
        }
    }

    SignalSpy {
        id: clickSpy
        signalName: "clicked"
    }

    Component {
        id: ownerComponent

        // An owner that takes every key its button leaves.
        Item {
            property alias button: ownedButton
            property int keysSeen: 0

            width: 200
            height: 40
            Keys.onPressed: event => {
                keysSeen += 1
                event.accepted = true
            }

            GeistButton {
                id: ownedButton

                text: "Load more"
                variant: "secondary"
            }
        }
    }

    TestCase {
        name: "GeistButton"
        when: windowShown

        function init() {
            appearance.force("light")
            clickSpy.clear()
        }

        function cleanupTestCase() {
            appearance.force("light")
        }

        function make(properties) {
            const button = createTemporaryObject(buttonComponent, scene, properties)
            verify(button)
            return button
        }

        // Inside the fill, clear of the rounded corners and the label.
        function fillColour(image, button) {
            return Pixels.at(image, scene, button, 4, button.height / 2)
        }

        function expectColour(actual, expected, tolerance, what) {
            verify(Pixels.distance(actual, expected) <= tolerance,
                   what + ": " + Pixels.describe(actual) + " instead of " + Pixels.describe(expected))
        }

        function test_colours_data() {
            const rows = []
            const variants = [
                { variant: "primary", fill: () => Theme.primaryText, label: () => Theme.pageBackground },
                { variant: "secondary", fill: () => Theme.subtleFill, label: () => Theme.primaryText },
                { variant: "ghost", fill: () => scene.color, label: () => Theme.primaryText },
                { variant: "error", fill: () => Theme.errorRed, label: () => Theme.errorButtonLabel },
            ]
            for (const scheme of ["light", "dark"]) {
                for (const v of variants)
                    rows.push({ tag: v.variant + " " + scheme, scheme: scheme, variant: v.variant, fill: v.fill, label: v.label })
            }
            rows.push({ tag: "error with icon dark", scheme: "dark", variant: "error", icon: "arrow.clockwise",
                        fill: () => Theme.errorRed, label: () => Theme.errorButtonLabel })
            return rows
        }

        function test_colours(data) {
            appearance.force(data.scheme)
            const button = make({ variant: data.variant, icon: data.icon || "" })
            const image = grabImage(scene)
            expectColour(fillColour(image, button), data.fill(), 1, "fill")

            // Text is antialiased: its most label-like pixel must be (nearly) the label colour.
            const label = findChild(button, "label")
            const ink = Pixels.closest(Pixels.region(image, scene, label, 0, 0, label.width, label.height), data.label())
            expectColour(ink, data.label(), 24, "label")
            if (data.icon) {
                // The icon sits left of the label, in the label's colour.
                const labelLeft = label.mapToItem(button, 0, 0).x
                verify(labelLeft > 16 + 6)
                const iconInk = Pixels.closest(Pixels.region(image, scene, button, 16, 0, labelLeft - 16 - 6, button.height),
                                               data.label())
                expectColour(iconInk, data.label(), 24, "icon")
            }
        }

        function test_outline_data() {
            return [
                { tag: "secondary light", scheme: "light", variant: "secondary", edge: "border", inner: "subtleFill" },
                { tag: "secondary dark", scheme: "dark", variant: "secondary", edge: "border", inner: "subtleFill" },
                { tag: "primary light", scheme: "light", variant: "primary", edge: "primaryText", inner: "primaryText" },
                { tag: "primary dark", scheme: "dark", variant: "primary", edge: "primaryText", inner: "primaryText" },
                { tag: "error light", scheme: "light", variant: "error", edge: "errorRed", inner: "errorRed" },
            ]
        }

        // The edge pixel on a straight side, and the one just inside it.
        function test_outline(data) {
            appearance.force(data.scheme)
            // Whole points, so the straight sides fall on pixel edges.
            const button = make({ variant: data.variant, width: 100, height: 32 })
            const image = grabImage(scene)
            const middle = Math.floor(button.height / 2)
            for (const [x, y] of [[0, middle], [button.width - 1, middle], [button.width / 2, 0],
                                  [button.width / 2, button.height - 1]])
                expectColour(Pixels.at(image, scene, button, x, y), Theme[data.edge], 1, "edge at " + x + "," + y)
            expectColour(Pixels.at(image, scene, button, 1, middle), Theme[data.inner], 1, "inside the edge")
            expectColour(Pixels.at(image, scene, button, 3, middle), Theme[data.inner], 1, "inner fill")
        }

        function test_press_data() {
            return [
                { tag: "ghost light", scheme: "light", variant: "ghost", released: () => scene.color, pressed: () => Theme.pressedFill },
                { tag: "ghost dark", scheme: "dark", variant: "ghost", released: () => scene.color, pressed: () => Theme.pressedFill },
                { tag: "secondary", scheme: "light", variant: "secondary", released: () => Theme.subtleFill, pressed: () => Theme.pressedFill },
                { tag: "primary", scheme: "light", variant: "primary", released: () => Theme.primaryText,
                  pressed: () => Pixels.over(Theme.primaryText, 0.85, scene.color) },
                { tag: "error dark", scheme: "dark", variant: "error", released: () => Theme.errorRed,
                  pressed: () => Pixels.over(Theme.errorRed, 0.85, scene.color) },
            ]
        }

        function test_press(data) {
            appearance.force(data.scheme)
            const button = make({ variant: data.variant })
            clickSpy.target = button
            expectColour(fillColour(grabImage(scene), button), data.released(), 1, "before the press")

            mousePress(button, 4, button.height / 2)
            verify(button.pressed)
            expectColour(fillColour(grabImage(scene), button), data.pressed(), 2, "while pressed")
            compare(clickSpy.count, 0)

            mouseRelease(button, 4, button.height / 2)
            expectColour(fillColour(grabImage(scene), button), data.released(), 1, "after the release")
            compare(clickSpy.count, 1)
        }

        function test_pressReleasedOutsideDoesNotClick() {
            const button = make({ variant: "ghost" })
            clickSpy.target = button
            mousePress(button, 4, 4)
            mouseMove(button, button.width + 30, 4)
            mouseRelease(button, button.width + 30, 4)
            compare(clickSpy.count, 0)
            expectColour(fillColour(grabImage(scene), button), scene.color, 1, "after leaving")
        }

        function test_keyboard_data() {
            return [
                { tag: "space", key: Qt.Key_Space, clicks: 1 },
                { tag: "return", key: Qt.Key_Return, clicks: 1 },
                { tag: "enter", key: Qt.Key_Enter, clicks: 1 },
                { tag: "another key", key: Qt.Key_A, clicks: 0 },
            ]
        }

        // A held key clicks once, and none of its repeats reaches the button's owner, which may
        // read Return as something else.
        function test_aHeldKeyClicksOnce_data() {
            return [{ tag: "Return", key: Qt.Key_Return }, { tag: "Space", key: Qt.Key_Space },
                    { tag: "Enter", key: Qt.Key_Enter }]
        }

        function test_aHeldKeyClicksOnce(data) {
            const owner = createTemporaryObject(ownerComponent, scene)
            verify(owner)
            const button = owner.button
            clickSpy.target = button
            button.forceActiveFocus()
            appearance.holdKey(button, data.key, 5)
            compare(clickSpy.count, 1)
            compare(owner.keysSeen, 0)
        }

        // What a screen reader hears: one Press, disabled while it takes no presses, busy while its
        // work runs; a press on a disabled button does nothing.
        function test_accessibleState_data() {
            return [
                { tag: "GeistButton", component: buttonComponent, props: {}, disabled: false, busy: false },
                { tag: "ActionButton", component: actionComponent, props: {}, disabled: false, busy: false },
                { tag: "ActionButton disabled", component: actionComponent, props: { enabled: false },
                  disabled: true, busy: false },
                { tag: "ActionButton busy", component: actionComponent, props: { enabled: false, busy: true },
                  disabled: true, busy: true },
            ]
        }

        function test_accessibleState(data) {
            const button = createTemporaryObject(data.component, scene, data.props)
            verify(button)
            clickSpy.target = button
            const read = appearance.accessible(button)
            compare(read.name, button.text)
            compare(read.disabled, data.disabled)
            compare(read.busy, data.busy)
            compare(read.actions.filter(a => a === "Press").length, 1)
            appearance.doAction(button, "Press")
            compare(clickSpy.count, data.disabled ? 0 : 1)
        }

        function test_keyboard(data) {
            const button = make({ variant: "secondary" })
            clickSpy.target = button
            verify(button.activeFocusOnTab)
            button.forceActiveFocus()
            verify(button.activeFocus)
            keyClick(data.key)
            compare(clickSpy.count, data.clicks)
        }
    }
}
