import QtQuick
import com.quorvane.components

// A short tag on a capsule. It stays on one line: it grows with its title, and elides when a
// layout gives it less room.
Rectangle {
    id: badge

    property string title
    // "greenSubtle" or "blueSubtle".
    property string variant: "greenSubtle"
    // "xs" or "sm".
    property string size: "sm"

    readonly property bool extraSmall: size === "xs"
    readonly property int padding: extraSmall ? 7 : 8

    implicitWidth: label.implicitWidth + 2 * padding
    implicitHeight: extraSmall ? 18 : 20
    radius: height / 2
    antialiasing: true
    color: variant === "blueSubtle" ? Theme.blueBadgeFill : Theme.greenBadgeFill

    Text {
        id: label

        objectName: "title"
        anchors.fill: parent
        anchors.leftMargin: badge.padding
        anchors.rightMargin: badge.padding
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: badge.title
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
        maximumLineCount: 1
        elide: Text.ElideRight
        font.pixelSize: badge.extraSmall ? 10 : 11
        font.weight: Font.Medium
        color: badge.variant === "blueSubtle" ? Theme.accentBlue : Theme.greenBadgeText
    }
}
