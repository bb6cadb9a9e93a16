import QtQuick
import QtTest
import com.quorvane.components
import "Pixels.js" as Pixels

// The triangle's geometry, the logo built on it, and the wordmark drawn from its SVG.
Rectangle {
    id: scene

    width: 240
    height: 120
    color: "#ff00ff"

    Component {
        id: logoComponent
        VercelLogo { x: 10; y: 10 }
    }

    Component {
        id: triangleComponent
        SharpTriangle { x: 10; y: 10; fillColor: "#0000ff" }
    }

    Component {
        id: wordmarkComponent
        Wordmark { x: 10; y: 10 }
    }

    TestCase {
        name: "Shapes"
        when: windowShown

        function init() {
            appearance.force("light")
        }

        function cleanupTestCase() {
            appearance.force("light")
        }

        function isColour(actual, expected, what) {
            verify(Pixels.distance(actual, expected) <= 2,
                   what + ": " + Pixels.describe(actual) + " instead of " + Pixels.describe(expected))
        }

        function test_logo_data() {
            return [{ tag: "light", scheme: "light" }, { tag: "dark", scheme: "dark" }]
        }

        function test_logo(data) {
            appearance.force(data.scheme)
            const logo = createTemporaryObject(logoComponent, scene, { size: 48 })
            compare(logo.width, 48)
            compare(logo.height, 42)
            const image = grabImage(scene)
            const ink = Theme.primaryText
            isColour(Pixels.at(image, scene, logo, 24, 3), ink, "just below the apex")
            isColour(Pixels.at(image, scene, logo, 24, 30), ink, "middle")
            isColour(Pixels.at(image, scene, logo, 2, 40), ink, "bottom left")
            isColour(Pixels.at(image, scene, logo, 45, 40), ink, "bottom right")
            isColour(Pixels.at(image, scene, logo, 2, 2), scene.color, "top left corner")
            isColour(Pixels.at(image, scene, logo, 45, 2), scene.color, "top right corner")
            // Just outside the slanted sides halfway down.
            isColour(Pixels.at(image, scene, logo, 8, 21), scene.color, "left of the left side")
            isColour(Pixels.at(image, scene, logo, 39, 21), scene.color, "right of the right side")
        }

        function test_triangleFollowsItsRectangle_data() {
            return [
                { tag: "tall", width: 30, height: 60 },
                { tag: "wide", width: 100, height: 40 },
            ]
        }

        // At half height the triangle spans the middle half of its width.
        function test_triangleFollowsItsRectangle(data) {
            const triangle = createTemporaryObject(triangleComponent, scene, { width: data.width, height: data.height })
            const image = grabImage(scene)
            const blue = Qt.rgba(0, 0, 1, 1)
            const half = data.height / 2
            isColour(Pixels.at(image, scene, triangle, data.width * 0.5, half), blue, "centre")
            isColour(Pixels.at(image, scene, triangle, data.width * 0.3, half), blue, "inside the left side")
            isColour(Pixels.at(image, scene, triangle, data.width * 0.7, half), blue, "inside the right side")
            isColour(Pixels.at(image, scene, triangle, data.width * 0.15, half), scene.color, "outside the left side")
            isColour(Pixels.at(image, scene, triangle, data.width * 0.85, half), scene.color, "outside the right side")
            // Near the bottom corners, a little inside the slanted sides.
            const y = data.height - 1.5
            const inset = data.width / 2 * (1 - y / data.height) + 1.5
            isColour(Pixels.at(image, scene, triangle, inset, y), blue, "base, left end")
            isColour(Pixels.at(image, scene, triangle, data.width - inset, y), blue, "base, right end")
        }

        function test_wordmark_data() {
            return [
                { tag: "given colour, own size", colour: "#0000ff", scale: 1 },
                { tag: "given colour, twice the size", colour: "#00aa00", scale: 2 },
                { tag: "text colour light", scheme: "light", scale: 1 },
                { tag: "text colour dark", scheme: "dark", scale: 1 },
            ]
        }

        function test_wordmark(data) {
            appearance.force(data.scheme || "light")
            const properties = data.colour ? { color: data.colour } : {}
            const wordmark = createTemporaryObject(wordmarkComponent, scene, properties)
            verify(wordmark.valid, "the SVG did not load")
            // The SVG's own size.
            compare(wordmark.implicitWidth, 92)
            compare(wordmark.implicitHeight, 18)
            wordmark.width = 92 * data.scale
            wordmark.height = 18 * data.scale
            const colour = data.colour ? Qt.color(data.colour) : Theme.primaryText

            const image = grabImage(scene)
            const pixels = Pixels.region(image, scene, wordmark, 0, 0, wordmark.width, wordmark.height)
            let inked = 0
            for (const p of pixels) {
                if (Pixels.distance(p, scene.color) === 0)
                    continue
                ++inked
                // Every drawn pixel is the colour over the ground at some coverage: a mask, nothing else.
                verify(Pixels.isBlend(p, colour, scene.color, 3), Pixels.describe(p))
            }
            verify(inked > pixels.length / 8, inked + " of " + pixels.length + " pixels drawn")
            isColour(Pixels.closest(pixels, colour), colour, "the fullest pixel")

            // The letters' counters stay open: the ring of the Q is ink, its middle the ground.
            const s = data.scale
            isColour(Pixels.at(image, scene, wordmark, 1.5 * s, 8 * s), colour, "the Q's left side")
            isColour(Pixels.at(image, scene, wordmark, 7.5 * s, 6 * s), scene.color, "inside the Q")
            isColour(Pixels.at(image, scene, wordmark, 32.8 * s, 10 * s), scene.color, "inside the o")
            isColour(Pixels.at(image, scene, wordmark, 16 * s, 3 * s), scene.color, "between Q and u")
        }
    }
}
