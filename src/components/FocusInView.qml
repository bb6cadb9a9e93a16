import QtQuick

// Keeps the control that takes the keyboard focus inside a scrolling page in view: Tab onto a
// control below the fold scrolls it up, Shift+Tab onto one above scrolls it down.
Item {
    id: follower

    // The page's scroll view.
    property Flickable flickable
    // Room kept beside the control, for its focus ring.
    property real margin: 8

    function reveal(item) {
        const view = follower.flickable
        if (!item || !view)
            return
        let up = item
        while (up && up !== view.contentItem)
            up = up.parent
        if (!up)
            return
        const top = item.mapToItem(view.contentItem, 0, 0).y - follower.margin
        const bottom = top + item.height + 2 * follower.margin
        const last = Math.max(0, view.contentHeight - view.height)
        if (top < view.contentY)
            view.contentY = Math.max(0, top)
        else if (bottom > view.contentY + view.height)
            view.contentY = Math.min(last, bottom - view.height)
    }

    Connections {
        target: follower.Window.window

        function onActiveFocusItemChanged() {
            follower.reveal(follower.Window.window ? follower.Window.window.activeFocusItem : null)
        }
    }
}
