import QtQuick
import QtTest
import com.quorvane.components
import "Pixels.js" as Pixels

// Badges and the state label.
Rectangle {
    id: scene

    width: 400
    height: 80
    color: "#ff00ff"

    Component {
        id: badgeComponent
        GeistBadge { x: 10; y: 10 }
    }

    Component {
        id: labelComponent
        StatusLabel { x: 10; y: 40 }
    }

    TestCase {
        name: "BadgeAndLabel"
        when: windowShown

        readonly property string longTitle: "A rather long badge title that would wrap in a narrow box"

        function init() {
            appearance.force("light")
        }

        function cleanupTestCase() {
            appearance.force("light")
        }

        function test_badge_data() {
            return [
                { tag: "sm green light", size: "sm", variant: "greenSubtle", scheme: "light", height: 20, fill: "greenBadgeFill", text: "greenBadgeText" },
                { tag: "sm green dark", size: "sm", variant: "greenSubtle", scheme: "dark", height: 20, fill: "greenBadgeFill", text: "greenBadgeText" },
                { tag: "xs blue light", size: "xs", variant: "blueSubtle", scheme: "light", height: 18, fill: "blueBadgeFill", text: "accentBlue" },
                { tag: "xs blue dark", size: "xs", variant: "blueSubtle", scheme: "dark", height: 18, fill: "blueBadgeFill", text: "accentBlue" },
            ]
        }

        function test_badge(data) {
            appearance.force(data.scheme)
            const badge = createTemporaryObject(badgeComponent, scene, { title: "Production", size: data.size, variant: data.variant })
            compare(badge.height, data.height)
            compare(badge.radius, data.height / 2)

            const image = grabImage(scene)
            // Left of the title, on the middle line.
            const fill = Pixels.at(image, scene, badge, 3, data.height / 2)
            verify(Pixels.distance(fill, Theme[data.fill]) <= 1, Pixels.describe(fill))
            // Rounded ends: the corner pixel is the ground.
            verify(Pixels.distance(Pixels.at(image, scene, badge, 0, 0), scene.color) <= 1)
            const ink = Pixels.closest(Pixels.region(image, scene, badge, 0, 0, badge.width, badge.height), Theme[data.text])
            verify(Pixels.distance(ink, Theme[data.text]) <= 40, Pixels.describe(ink))
        }

        function test_longTitleStaysOnOneLine_data() {
            return [
                { tag: "sm", size: "sm", height: 20 },
                { tag: "xs", size: "xs", height: 18 },
            ]
        }

        function test_longTitleStaysOnOneLine(data) {
            const badge = createTemporaryObject(badgeComponent, scene, { title: longTitle, size: data.size })
            const label = findChild(badge, "title")
            // Left to itself the badge grows with the title...
            verify(badge.width > 250)
            compare(label.lineCount, 1)
            compare(badge.height, data.height)
            verify(!label.truncated)

            // ...and given less room it elides rather than wraps.
            badge.width = 80
            compare(badge.height, data.height)
            compare(label.lineCount, 1)
            verify(label.truncated)
            verify(label.contentHeight < data.height)
        }

        function test_label_data() {
            return [
                { tag: "INITIALIZING", state: "INITIALIZING", title: "Initializing", colour: "buildingAmber", pulsing: true },
                { tag: "READY", state: "READY", title: "Ready", colour: "successGreen", pulsing: false },
                { tag: "lower case is not a state", state: "ready", title: "", colour: "neutralDot", pulsing: false },
            ]
        }

        function test_label(data) {
            const label = createTemporaryObject(labelComponent, scene, { state: data.state })
            const dot = findChild(label, "dot")
            const title = findChild(label, "title")
            compare(title.text, data.title)
            compare(title.font.pixelSize, 12)
            compare(dot.width, 8)
            compare(dot.height, 8)
            compare(dot.pulsing, data.pulsing)
            if (data.title !== "") {
                // Side by side, six apart, centred on one line.
                compare(title.x - (dot.x + dot.width), 6)
                compare(dot.y + dot.height / 2, title.y + title.height / 2)
            }

            const centre = Pixels.at(grabImage(scene), scene, dot, 4, 4)
            verify(Pixels.distance(centre, Theme[data.colour]) <= 1, Pixels.describe(centre))
        }
    }
}
