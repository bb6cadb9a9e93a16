import QtQuick
import QtQuick.Layouts
import com.quorvane.components

// A card row that opens a web page: icon, title and an arrow out at the trailing edge.
WebLink {
    id: row

    property string title
    property string icon

    Layout.fillWidth: true
    implicitHeight: content.implicitHeight + 24
    name: title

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
}
