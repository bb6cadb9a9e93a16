import QtQuick
import QtQuick.Layouts
import com.quorvane.components

// A card row that opens a web page: icon, title and an arrow out at the trailing edge.
Item {
    id: row

    property string title
    property string icon
    property string address

    Layout.fillWidth: true
    implicitHeight: content.implicitHeight + 24

    Accessible.role: Accessible.Link
    Accessible.ignored: InView.hidden
    Accessible.name: title
    Accessible.onPressAction: Links.open(row.address)
    activeFocusOnTab: true
    Accessible.focusable: true
    PressKeys.onActivated: Links.open(row.address)

    RowLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        SymbolIcon {
            Layout.preferredWidth: 16
            name: row.icon
            size: 12
            color: Theme.secondaryText
        }
        Text {
            Layout.fillWidth: true
            text: row.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 13
            color: Theme.primaryText
        }
        SymbolIcon {
            name: "arrow.up.right"
            size: 10
            color: Theme.tertiaryText
        }
    }

    // Inside the row: the card it fills clips.
    FocusRing {
        gap: -4
        controlRadius: 6
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: Links.open(row.address)
    }
}
