import QtQuick
import QtTest
import com.quorvane.components

// The scroll bar over a Flickable and over a ListView with margins: where the thumb stands and how
// long it is, what dragging it and pressing the track do, and what assistive technology reads.
Rectangle {
    id: scene

    width: 200
    height: 200
    color: "#ffffff"

    Component {
        id: flickableComponent

        Flickable {
            id: flick

            property alias bar: bar

            width: 200
            height: 200
            contentWidth: width
            boundsBehavior: Flickable.StopAtBounds

            Rectangle { width: 200; height: flick.contentHeight; color: "#eeeeee" }

            GeistScrollBar {
                id: bar

                flickable: flick
                Accessible.name: "Content"
            }
        }
    }

    Component {
        id: listComponent

        ListView {
            id: list

            property alias bar: bar

            width: 200
            height: 200
            topMargin: 8
            bottomMargin: 8
            boundsBehavior: Flickable.StopAtBounds
            model: 40
            delegate: Rectangle { width: 200; height: 20; color: index % 2 ? "#dddddd" : "#ffffff" }

            GeistScrollBar {
                id: bar

                flickable: list
            }
        }
    }

    TestCase {
        name: "GeistScrollBar"
        when: windowShown

        function thumbOf(view) {
            return findChild(view.bar, "thumb")
        }

        function test_extent_data() {
            return [
                { tag: "content fits", contentHeight: 150, shown: false, size: 1 },
                { tag: "exactly the view", contentHeight: 200, shown: false, size: 1 },
                { tag: "twice the view", contentHeight: 400, shown: true, size: 0.5 },
                { tag: "ten times the view", contentHeight: 2000, shown: true, size: 0.1 },
            ]
        }

        function test_extent(data) {
            const view = createTemporaryObject(flickableComponent, scene, { contentHeight: data.contentHeight })
            compare(view.bar.visible, data.shown)
            fuzzyCompare(view.bar.size, data.size, 0.001)
            compare(view.bar.parent, view, "on the Flickable, not on its content")
            if (!data.shown)
                return
            const thumb = thumbOf(view)
            compare(thumb.y, 0)
            fuzzyCompare(thumb.height, Math.max(16, 200 * data.size), 0.5)

            view.contentY = view.contentHeight - view.height
            fuzzyCompare(thumb.y + thumb.height, 200, 0.5)
            fuzzyCompare(view.bar.value, view.bar.to, 0.001)
            compare(view.bar.from, 0)
        }

        // ListView's margins and origin belong to the range: the ends of the list are the ends of the track.
        function test_listWithMargins() {
            const view = createTemporaryObject(listComponent, scene)
            tryVerify(() => view.contentHeight >= 800)
            verify(view.bar.visible)
            fuzzyCompare(view.bar.size, 200 / (800 + 16), 0.01)
            compare(view.contentY, -8)
            compare(view.bar.position, 0)

            view.positionViewAtEnd()
            fuzzyCompare(view.bar.position, 1 - view.bar.size, 0.01)

            view.bar.scrollTo(0)
            compare(view.contentY, -8)
            view.bar.scrollTo(1)
            fuzzyCompare(view.contentY, view.originY + view.contentHeight + 8 - 200, 0.5)
        }

        function test_dragThumb() {
            const view = createTemporaryObject(flickableComponent, scene, { contentHeight: 800 })
            const thumb = thumbOf(view)
            compare(thumb.height, 50)
            mousePress(view.bar, 5, 10)
            verify(thumb.opacity > 0, "shown while pressed")
            // Half the track down: the content has moved half its height.
            mouseMove(view.bar, 5, 110, -1, Qt.LeftButton)
            fuzzyCompare(view.contentY, 400, 1)
            fuzzyCompare(thumb.y, 100, 1)
            // Past the end it stops at the end.
            mouseMove(view.bar, 5, 400, -1, Qt.LeftButton)
            compare(view.contentY, 600)
            mouseRelease(view.bar, 5, 400)
        }

        function test_pressTrackPages_data() {
            return [
                { tag: "below the thumb", from: 0, at: 150, to: 200 },
                { tag: "above the thumb", from: 600, at: 20, to: 400 },
                { tag: "below, at the end", from: 500, at: 195, to: 600 },
            ]
        }

        function test_pressTrackPages(data) {
            const view = createTemporaryObject(flickableComponent, scene, { contentHeight: 800 })
            view.contentY = data.from
            mouseClick(view.bar, 5, data.at)
            compare(view.contentY, data.to)
        }

        function test_wheelOverTheBarScrolls() {
            const view = createTemporaryObject(flickableComponent, scene, { contentHeight: 800 })
            mouseWheel(view.bar, 5, 100, 0, -120)
            tryVerify(() => view.contentY > 0)
        }

        function test_showsWhileMovingThenFades() {
            const view = createTemporaryObject(flickableComponent, scene, { contentHeight: 800 })
            const thumb = thumbOf(view)
            compare(thumb.opacity, 0)
            compare(view.bar.alwaysOn, false)
            view.bar.alwaysOn = true
            verify(thumb.opacity > 0)
            view.bar.alwaysOn = false
            tryCompare(thumb, "opacity", 0, 2000)
        }

        function test_accessibility() {
            const view = createTemporaryObject(flickableComponent, scene, { contentHeight: 400 })
            compare(view.bar.Accessible.role, Accessible.ScrollBar)
            compare(view.bar.Accessible.name, "Content")
            compare(view.bar.Accessible.ignored, false)
            // With nothing to scroll the bar is hidden, and out of the accessibility tree.
            view.contentHeight = 100
            verify(!view.bar.visible)
            compare(view.bar.Accessible.ignored, true)
            view.contentHeight = 400
            compare(view.bar.Accessible.ignored, false)
        }
    }
}
