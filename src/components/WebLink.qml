import QtQuick
import com.quorvane.components

// What makes an item a link to a web page, drawn as the caller's children: a click, Space, Return,
// Enter or a screen reader's press opens the address, with the pointing hand over it. An address
// that is not a web address leaves plain text that takes neither the keyboard nor the pointer.
Item {
    id: link

    property string address
    // What a screen reader reads.
    property string name
    readonly property bool isLink: Links.isWebAddress(address)
    // The pointer is over the link.
    readonly property alias hovered: hover.hovered

    function open() {
        if (link.isLink)
            Links.open(link.address)
    }

    Accessible.role: isLink ? Accessible.Link : Accessible.StaticText
    Accessible.ignored: InView.hidden
    Accessible.name: name
    // The role offers Press already; a handler of Accessible.pressAction would add a second.
    function accessiblePressAction() { link.open() }
    activeFocusOnTab: isLink
    Accessible.focusable: isLink
    PressKeys.onActivated: link.open()

    HoverHandler {
        id: hover
        enabled: link.isLink
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        enabled: link.isLink
        onTapped: link.open()
    }
}
