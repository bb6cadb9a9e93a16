import QtQuick

// Keeps the control that takes the keyboard focus inside a scrolling page in view: Tab onto a
// control below the fold scrolls it up, Shift+Tab onto one above scrolls it down.
Connections {
    id: follower

    // The page's scroll view.
    property Flickable flickable
    // Room kept beside the control, for its focus ring.
    property real margin: 8

    function reveal(item) {
        if (!item || !follower.flickable)
            return
        let up = item
        while (up && up !== follower.flickable.contentItem)
            up = up.parent
        if (!up)
            return
        const view = follower.flickable
        const top = item.mapToItem(view.contentItem, 0, 0).y - follower.margin
        const bottom = top + item.height + 2 * follower.margin
        const last = Math.max(0, view.contentHeight - view.height)
        if (top < view.contentY)
            view.contentY = Math.max(0, top)
        else if (bottom > view.contentY + view.height)
            view.contentY = Math.min(last, bottom - view.height)
    }

    target: follower.flickable ? follower.flickable.Window.window : null

    function onActiveFocusItemChanged() {
        follower.reveal(follower.target ? follower.target.activeFocusItem : null)
    }
}
