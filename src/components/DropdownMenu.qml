import QtQuick
import com.quorvane.components

// A pop-up menu control laid over a visual of the caller's making: it draws nothing but its focus
// ring, and turns a click, Space, Return or the accessibility press into a native menu 9 points
// below itself, at least as wide. Its label is the accessible name, the first checked title the
// accessible value.
DropdownTrigger {
    id: root

    // Arrays of { title, detail (optional), isChecked, action }: one array per section.
    property var sections: []
    // The title of the first checked item, in section order; empty when none is checked.
    readonly property string value: {
        for (const section of root.sections) {
            for (const item of section) {
                if (item.isChecked)
                    return item.title
            }
        }
        return ""
    }
    readonly property bool isOpen: menu.isOpen

    function open() {
        // An unchecked item is not made checkable: some styles draw an empty box beside those.
        const built = root.sections.map(section => section.map(item => ({
            title: item.title,
            detail: item.detail,
            checked: item.isChecked ? true : undefined,
            action: item.action
        })))
        return menu.popup(root, 0, root.height + 9, built, root.width)
    }

    accessibleValue: root.value
    onAccessiblePressed: root.open()

    // Keyboard focus only for users who asked to reach every control with Tab.
    activeFocusOnTab: Qt.styleHints.tabFocusBehavior === Qt.TabFocusAllControls

    // Makes the item part of the accessibility tree; DropdownTrigger answers what it holds.
    Accessible.role: Accessible.ComboBox
    Accessible.ignored: InView.hidden

    // Not Enter; every repeat of a held key opens it again.
    PressKeys.keys: PressKeys.Space | PressKeys.Return
    PressKeys.repeats: true
    PressKeys.onActivated: root.open()

    NativeMenu {
        id: menu
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onPressed: root.open()
    }

    // Inside the control, which may fill a clipping card.
    FocusRing {
        gap: -2
        controlRadius: 8
    }
}
