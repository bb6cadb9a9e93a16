import QtQuick
import QtTest
import com.quorvane.components

// InView.shown: an item counts as shown only where every scrolling area around it shows it.
Item {
    id: scene

    width: 120
    height: 120

    Item {
        id: loose

        width: 10
        height: 10
        x: 500
    }

    Flickable {
        id: outer

        width: 100
        height: 100
        contentWidth: width
        contentHeight: 400

        Flickable {
            id: inner

            y: 50
            width: 100
            height: 40
            contentWidth: width
            contentHeight: 200

            Item {
                id: top

                width: 100
                height: 20
            }
            Item {
                id: below

                y: 100
                width: 100
                height: 20
            }
        }
    }

    Component {
        id: layerComponent

        // A dialog's content, with a control of its own.
        Item {
            property alias control: inLayer

            width: 50
            height: 50
            InView.modal: true

            Item {
                id: inLayer

                width: 10
                height: 10
            }
        }
    }

    TestCase {
        name: "InView"
        when: windowShown

        function init() {
            outer.contentY = 0
            inner.contentY = 0
        }

        function test_notInAnyArea() {
            compare(loose.InView.shown, true)
        }

        function test_nested_data() {
            return [
                { tag: "both views show it", outerY: 0, innerY: 0, topShown: true, belowShown: false },
                { tag: "inner list scrolled to it", outerY: 0, innerY: 90, topShown: false, belowShown: true },
                { tag: "page scrolled past the list", outerY: 200, innerY: 0, topShown: false, belowShown: false },
                { tag: "page scrolled past, list at it", outerY: 200, innerY: 90, topShown: false, belowShown: false },
                { tag: "page scrolled part way", outerY: 60, innerY: 0, topShown: true, belowShown: false },
            ]
        }

        function test_nested(data) {
            outer.contentY = data.outerY
            inner.contentY = data.innerY
            compare(top.InView.shown, data.topShown)
            compare(below.InView.shown, data.belowShown)
        }

        // While a modal layer is shown, everything of the window outside it is hidden; what it
        // holds is not, and all comes back when it goes.
        function test_modalLayerHidesTheRest() {
            compare(top.InView.hidden, false)
            const layer = createTemporaryObject(layerComponent, scene)
            verify(layer)
            compare(top.InView.hidden, true)
            compare(loose.InView.hidden, true)
            compare(layer.control.InView.hidden, false)
            layer.visible = false
            compare(top.InView.hidden, false)
            layer.visible = true
            compare(top.InView.hidden, true)
            layer.destroy()
            tryCompare(top.InView, "hidden", false)
        }

        function test_reparented() {
            compare(top.InView.shown, true)
            top.parent = scene
            top.y = 300
            compare(top.InView.shown, true)
            top.parent = inner.contentItem
            top.y = 0
            outer.contentY = 200
            compare(top.InView.shown, false)
        }
    }
}
