import QtQuick
import com.quorvane.components

// The small upper-case title above a section.
Text {
    property string title
    // The value below is named by this title, so the title is not read twice.
    property bool namesValue: false

    text: title.toUpperCase()
    textFormat: Text.PlainText
    font.pixelSize: 10
    font.weight: Font.Medium
    font.letterSpacing: 0.5
    color: Theme.tertiaryText
    Accessible.role: Accessible.Heading
    Accessible.name: title
    Accessible.ignored: namesValue || InView.hidden
}
