import QtQuick
import com.quorvane.components

// The small upper-case title above a section.
Text {
    property string title

    text: title.toUpperCase()
    textFormat: Text.PlainText
    font.pixelSize: 10
    font.weight: Font.Medium
    font.letterSpacing: 0.5
    color: Theme.tertiaryText
    Accessible.role: Accessible.Heading
    Accessible.name: title
    Accessible.ignored: InView.hidden
}
