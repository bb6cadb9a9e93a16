import QtQuick
import com.quorvane.components

// A symbol of the icon font, sized to sit beside text of the given point size.
Text {
    // A symbol name such as "arrow.clockwise".
    property string name
    property real size: 13
    property int weight: Font.Normal

    text: Theme.symbol(name)
    font.family: Theme.iconFont
    // The icon font's glyphs fill less of the em than text does.
    font.pixelSize: Math.max(1, Math.round(size * 1.2))
    font.weight: weight
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    color: Theme.primaryText

    Accessible.ignored: true
}
