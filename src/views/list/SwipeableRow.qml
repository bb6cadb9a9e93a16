import QtQuick
import com.quorvane.components
import com.quorvane.views.list

// Any row content that a horizontal swipe slides to the left over a strip of action buttons.
// The shared RowSwipeManager says where the row is drawn; this only draws it there.
Item {
    id: row

    // The row's identity (the deployment's uid).
    property string rowId
    // The buttons from left to right: [{ title, icon, color, action }].
    property var actions: []
    // Narrowest width of one button while the strip opens.
    property real minButtonWidth: 72
    // Width per button when the strip is fully open.
    property real maxActionWidth: 72
    // The row itself.
    default property alias content: contentHolder.data

    readonly property real offset: {
        if (rowId === "")
            return 0
        if (rowId === RowSwipeManager.activeRowId)
            return RowSwipeManager.swipeOffset
        if (rowId === RowSwipeManager.closingRowId)
            return RowSwipeManager.closingOffset
        return 0
    }

    implicitHeight: contentHolder.implicitHeight
    clip: true

    HoverHandler {
        onHoveredChanged: {
            if (hovered)
                RowSwipeManager.hoverRow(row.rowId, row.actions.length * row.maxActionWidth)
        }
    }

    Item {
        id: strip

        objectName: "actionStrip"
        visible: row.offset < 0
        x: row.width + row.offset
        width: -row.offset
        height: row.height

        Repeater {
            id: buttons

            model: strip.visible ? row.actions : []

            delegate: Rectangle {
                id: button

                required property var modelData
                required property int index

                objectName: "action_" + modelData.title
                x: RowSwipeManager.actionX(index, strip.width, buttons.count)
                z: index
                width: RowSwipeManager.actionWidth(strip.width, buttons.count, row.minButtonWidth)
                height: strip.height
                color: modelData.color

                Accessible.role: Accessible.Button
                Accessible.ignored: InView.hidden
                Accessible.name: modelData.title
                // The role offers Press already; a handler of Accessible.pressAction would add a second.
                function accessiblePressAction() { button.press() }

                function press() {
                    RowSwipeManager.closeActiveRow()
                    button.modelData.action()
                }

                Column {
                    anchors.centerIn: parent
                    spacing: 4

                    SymbolIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: button.modelData.icon
                        size: 14
                        weight: Font.Medium
                        color: "#ffffff"
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: button.modelData.title
                        textFormat: Text.PlainText
                        wrapMode: Text.NoWrap
                        font.pixelSize: 10
                        font.weight: Font.Medium
                        color: "#ffffff"
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: button.press()
                }
            }
        }
    }

    Item {
        id: contentHolder

        x: row.offset
        width: row.width
        height: row.height
        implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
    }
}
