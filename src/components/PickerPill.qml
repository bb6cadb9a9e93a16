import QtQuick
import com.quorvane.components

// One pill of the picker bar: an icon, the current choice and a chevron, opening its menu of
// sections ({ title, isChecked, action }) below itself.
Rectangle {
    id: pill

    // A symbol name, e.g. "folder.fill".
    property string icon
    // The current choice.
    property string title
    // The accessible name of the control, e.g. "Project".
    property alias label: dropdown.label
    property alias sections: dropdown.sections
    // The widest the pill may be; the choice is cut short at the end to fit.
    property real maximumWidth: Infinity
    readonly property alias dropdown: dropdown

    // Everything but the choice: the padding, the icon, the chevron (with its own leading
    // padding) and the gaps between them.
    readonly property real fixedWidth: 10 + symbol.implicitWidth + 6 + 6 + chevron.implicitWidth + 10

    implicitWidth: fixedWidth + choice.implicitWidth
    implicitHeight: Math.max(symbol.implicitHeight, choice.implicitHeight, chevron.implicitHeight) + 12
    width: Math.min(implicitWidth, maximumWidth)
    height: implicitHeight
    radius: 6
    antialiasing: true
    color: Theme.subtleFill
    border.width: 1
    border.color: Theme.border

    Row {
        objectName: "content"
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        SymbolIcon {
            id: symbol
            anchors.verticalCenter: parent.verticalCenter
            name: pill.icon
            size: 11
            color: Theme.primaryText
        }

        Text {
            id: choice
            objectName: "choice"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(implicitWidth, pill.width - pill.fixedWidth))
            text: pill.title
            // Names come from the service: never markup.
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.primaryText
        }

        SymbolIcon {
            id: chevron
            anchors.verticalCenter: parent.verticalCenter
            // The chevron sits a little apart from the choice.
            leftPadding: 4
            name: "chevron.down"
            size: 8
            weight: Font.DemiBold
            color: Theme.primaryText
        }
    }

    DropdownMenu {
        id: dropdown
        objectName: "dropdown"
        anchors.fill: parent
        // The menus check nothing; the choice the pill shows is what a screen reader reads.
        accessibleValue: pill.title
    }
}
