import QtQuick
import QtTest
import com.quorvane.components
import "Pixels.js" as Pixels

// The dot's colours, its pulse and when the pulse runs.
Rectangle {
    id: scene

    width: 160
    height: 100
    // No component draws in this colour, so whatever they leave shows against it.
    color: "#ff00ff"

    Component {
        id: dotComponent

        StatusDot {
            x: 40
            y: 40
            size: 10
        }
    }

    Component {
        id: hiddenWindowComponent

        Window {
            width: 40
            height: 40
            visible: false
            property alias dot: windowDot

            StatusDot {
                id: windowDot
                x: 15
                y: 15
                state: "BUILDING"
            }
        }
    }

    TestCase {
        name: "StatusDot"
        when: windowShown

        readonly property color background: scene.color

        function init() {
            appearance.force("light")
        }

        function cleanupTestCase() {
            appearance.force("light")
        }

        // Points at 7 from the centre of a 10-point dot: outside the frame, inside a grown pulse.
        function outsidePoints(dot) {
            const c = dot.width / 2
            return [[c + 7, c], [c - 7, c], [c, c + 7], [c, c - 7], [c + 5, c + 5]]
        }

        function outsideIsClean(dot) {
            const image = grabImage(scene)
            for (const p of outsidePoints(dot)) {
                if (Pixels.distance(Pixels.at(image, scene, dot, p[0], p[1]), background) > 0)
                    return false
            }
            return true
        }

        function centreColour(dot) {
            return Pixels.at(grabImage(scene), scene, dot, dot.width / 2, dot.height / 2)
        }

        function test_still_data() {
            return [
                { tag: "READY light", state: "READY", scheme: "light", colour: "successGreen" },
                { tag: "READY dark", state: "READY", scheme: "dark", colour: "successGreen" },
                { tag: "CANCELED light", state: "CANCELED", scheme: "light", colour: "neutralDot" },
                { tag: "CANCELED dark", state: "CANCELED", scheme: "dark", colour: "neutralDot" },
                { tag: "ERROR light", state: "ERROR", scheme: "light", colour: "failedDot" },
                { tag: "ERROR dark", state: "ERROR", scheme: "dark", colour: "failedDot" },
                { tag: "BLOCKED light", state: "BLOCKED", scheme: "light", colour: "failedDot" },
                { tag: "BLOCKED dark", state: "BLOCKED", scheme: "dark", colour: "failedDot" },
            ]
        }

        function test_still(data) {
            appearance.force(data.scheme)
            const dot = createTemporaryObject(dotComponent, scene, { state: data.state })
            verify(dot)
            const expected = Theme[data.colour]
            const centre = centreColour(dot)
            verify(Pixels.distance(centre, expected) <= 1,
                   Pixels.describe(centre) + " instead of " + Pixels.describe(expected))
            verify(!dot.pulsing)
            // Over a while, not one frame: a ring could be faded out at any single moment.
            for (let i = 0; i < 5; ++i) {
                verify(outsideIsClean(dot), "something is drawn outside the frame")
                wait(120)
            }
        }

        function test_pulsing_data() {
            return [
                { tag: "BUILDING", state: "BUILDING", colour: "buildingAmber" },
                { tag: "INITIALIZING", state: "INITIALIZING", colour: "buildingAmber" },
                { tag: "QUEUED light", state: "QUEUED", colour: "neutralDot", scheme: "light" },
                { tag: "QUEUED dark", state: "QUEUED", colour: "neutralDot", scheme: "dark" },
            ]
        }

        function test_pulsing(data) {
            appearance.force(data.scheme || "light")
            const dot = createTemporaryObject(dotComponent, scene, { state: data.state })
            verify(dot)
            const expected = Theme[data.colour]
            verify(Pixels.distance(centreColour(dot), expected) <= 1, Pixels.describe(centreColour(dot)))
            verify(dot.pulsing)

            const pulse = findChild(dot, "pulse")
            verify(pulse)
            verify(Qt.colorEqual(pulse.color, expected))
            // It grows past the frame and shows there.
            tryVerify(() => pulse.scale > 1.5, 3000, "the pulse does not grow")
            tryVerify(() => !outsideIsClean(dot), 3000, "nothing is drawn outside the frame")

            // And it starts over from the frame's size: a jump back, not a gradual reverse.
            let restarted = false
            let last = pulse.scale
            const watch = () => {
                if (pulse.scale < last - 0.5)
                    restarted = true
                last = pulse.scale
            }
            pulse.scaleChanged.connect(watch)
            tryVerify(() => restarted, 4000, "the pulse does not start over")
            pulse.scaleChanged.disconnect(watch)
            tryVerify(() => pulse.scale > 1.5, 3000, "the pulse does not grow again")
            verify(dot.pulsing)
        }

        // Slow, soft motion steps at a bounded rate, not at the display's: the ring moves and the
        // window draws at most about 20 times a second (the animation driver would step 60 times).
        function test_pulseStepsAtABoundedRate() {
            const dot = createTemporaryObject(dotComponent, scene, { state: "BUILDING" })
            const pulse = findChild(dot, "pulse")
            verify(pulse)
            tryVerify(() => pulse.scale > 1.2, 3000, "the pulse does not grow")
            let steps = 0
            let frames = 0
            const step = () => { ++steps }
            const frame = () => { ++frames }
            const window = scene.Window.window
            pulse.scaleChanged.connect(step)
            window.frameSwapped.connect(frame)
            const started = Date.now()
            wait(1500)
            const seconds = (Date.now() - started) / 1000
            pulse.scaleChanged.disconnect(step)
            window.frameSwapped.disconnect(frame)
            verify(steps > 0, "the pulse did not move")
            verify(steps <= 25 * seconds + 1, steps + " steps in " + seconds + " s")
            verify(frames <= 25 * seconds + 1, frames + " frames in " + seconds + " s")
        }

        // The ring keeps its look: it grows and fades together, from the frame's size at 0.6 to
        // two and a half times it at nothing, fast at first and slowing down (half its growth comes
        // in well under half the 1.2 s pass; evenly it would take 600 ms).
        function test_pulseEasesOut() {
            const dot = createTemporaryObject(dotComponent, scene, { state: "BUILDING" })
            const pulse = findChild(dot, "pulse")
            let last = pulse.scale
            let passStart = -1
            let fastest = Infinity
            let passes = 0
            let offCurve = ""
            // Read once both have taken the step.
            const checkPair = () => {
                const s = pulse.scale
                if (s < 1 || s > 2.5 || Math.abs(pulse.opacity - 0.6 * (2.5 - s) / 1.5) > 0.01)
                    offCurve = "scale " + s + " with opacity " + pulse.opacity
            }
            const watch = () => {
                Qt.callLater(checkPair)
                const s = pulse.scale
                if (s < last - 0.5) {
                    passStart = Date.now()
                    ++passes
                } else if (passStart >= 0 && last < 1.75 && s >= 1.75) {
                    fastest = Math.min(fastest, Date.now() - passStart)
                }
                last = s
            }
            pulse.scaleChanged.connect(watch)
            tryVerify(() => passes >= 4, 8000, "the pulse does not start over")
            pulse.scaleChanged.disconnect(watch)
            compare(offCurve, "")
            verify(fastest < 500, "half the growth took " + fastest + " ms")
        }

        function test_leavingAnUnfinishedStateDropsThePulse() {
            const dot = createTemporaryObject(dotComponent, scene, { state: "QUEUED" })
            verify(dot.pulsing)
            dot.state = "READY"
            verify(!dot.pulsing)
            tryVerify(() => findChild(dot, "pulse") === null)
            for (let i = 0; i < 5; ++i) {
                verify(outsideIsClean(dot), "the ring stayed")
                wait(120)
            }
            dot.state = "BUILDING"
            verify(dot.pulsing)
        }

        function test_stopsWhileHidden() {
            const holder = createTemporaryQmlObject("import QtQuick; Item {}", scene)
            const dot = createTemporaryObject(dotComponent, holder, { state: "BUILDING" })
            verify(dot.pulsing)
            const pulse = findChild(dot, "pulse")

            dot.visible = false
            verify(!dot.pulsing)
            const frozen = pulse.scale
            wait(200)
            compare(pulse.scale, frozen)
            dot.visible = true
            verify(dot.pulsing)

            // Hidden through an ancestor counts as well.
            holder.visible = false
            verify(!dot.pulsing)
            holder.visible = true
            verify(dot.pulsing)
        }

        function test_stopsWhileItsWindowIsHidden() {
            const window = createTemporaryObject(hiddenWindowComponent, scene)
            verify(window)
            verify(!window.dot.pulsing)
            window.visible = true
            tryVerify(() => window.dot.pulsing)
            window.visible = false
            tryVerify(() => !window.dot.pulsing)
        }
    }
}
