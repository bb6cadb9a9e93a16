import QtQuick
import QtTest
import com.quorvane.components
import "Pixels.js" as Pixels

// A light/dark switch repaints what is already on screen, in place.
Rectangle {
    id: scene

    width: 200
    height: 60
    color: "#ff00ff"

    GeistDivider {
        id: divider
        y: 10
        width: 180
    }

    StatusDot {
        id: dot
        x: 10
        y: 30
        state: "READY"
    }

    TestCase {
        name: "ThemeSwitch"
        when: windowShown

        function cleanupTestCase() {
            appearance.force("light")
        }

        function test_liveSwitch() {
            appearance.force("light")
            let image = grabImage(scene)
            verify(Pixels.distance(Pixels.at(image, scene, divider, 90, 0), Theme.hex("E0E0E0")) === 0)
            verify(Pixels.distance(Pixels.at(image, scene, dot, 5, 5), Theme.hex("26A044")) <= 1)
            compare(divider.height, 1)

            appearance.force("dark")
            verify(Theme.dark)
            image = grabImage(scene)
            const line = Pixels.at(image, scene, divider, 90, 0)
            verify(Pixels.distance(line, Theme.hex("383838")) === 0, Pixels.describe(line))
            verify(Pixels.distance(Pixels.at(image, scene, dot, 5, 5), Theme.hex("00AB3E")) <= 1)
            // Still one point: nothing but the colour moved.
            verify(Pixels.distance(Pixels.at(image, scene, divider, 90, 1), scene.color) === 0)

            appearance.force("light")
            image = grabImage(scene)
            verify(Pixels.distance(Pixels.at(image, scene, divider, 90, 0), Theme.hex("E0E0E0")) === 0)
        }
    }
}
