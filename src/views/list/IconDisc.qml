import QtQuick
import com.quorvane.components

// The round badge of an icon above the empty and error texts.
Rectangle {
    property string symbol
    property real symbolSize: 24
    property color symbolColor: Theme.tertiaryText

    implicitWidth: 56
    implicitHeight: 56
    radius: 28
    antialiasing: true
    color: Theme.subtleFill

    SymbolIcon {
        anchors.centerIn: parent
        name: parent.symbol
        size: parent.symbolSize
        color: parent.symbolColor
    }
}
