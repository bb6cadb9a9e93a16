import QtQuick
import QtTest
import com.quorvane.components

// The one spinner: it turns while it is shown and allowed to, and keeps still otherwise.
Rectangle {
    id: scene

    width: 80
    height: 80
    color: "#ffffff"

    Component {
        id: spinnerComponent
        Spinner { width: 20; height: 20; color: "#0000ff" }
    }

    Component {
        id: plainSpinnerComponent
        Spinner {}
    }

    TestCase {
        name: "Spinner"
        when: windowShown

        function test_turns_data() {
            return [
                { tag: "shown", visible: true, running: true, turns: true },
                { tag: "hidden", visible: false, running: true, turns: false },
                { tag: "held still", visible: true, running: false, turns: false },
            ]
        }

        function test_turns(data) {
            const spinner = createTemporaryObject(spinnerComponent, scene,
                                                  { visible: data.visible, running: data.running })
            compare(spinner.turning, data.turns)
            // And back: shown and allowed again, it turns.
            spinner.visible = true
            spinner.running = true
            verify(spinner.turning)
        }

        function test_drawsSpokes() {
            const spinner = createTemporaryObject(spinnerComponent, scene, { running: false })
            const image = grabImage(scene)
            let blue = 0
            for (let y = 0; y < 20; ++y) {
                for (let x = 0; x < 20; ++x) {
                    const p = image.pixel(x, y)
                    if (p.b > 0.5 && p.r < 0.7)
                        ++blue
                }
            }
            verify(blue > 20, "no spokes drawn")
            compare(spinner.Accessible.role, Accessible.Animation)
        }

        function test_accessibilityAndColour() {
            const spinner = createTemporaryObject(plainSpinnerComponent, scene)
            compare(spinner.color, Theme.spinnerDot)
            compare(spinner.Accessible.name, "Working")
            compare(spinner.Accessible.ignored, false)
            // Hidden, it leaves the accessibility tree.
            spinner.visible = false
            compare(spinner.Accessible.ignored, true)
            spinner.visible = true
            compare(spinner.Accessible.ignored, false)
        }
    }
}
