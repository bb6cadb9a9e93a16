import QtQuick
import com.quorvane.components

// The project's name as drawn in QuorvaneWordmark.svg, in one colour.
SvgMask {
    source: Qt.resolvedUrl("QuorvaneWordmark.svg")
    color: Theme.primaryText

    Accessible.role: Accessible.Graphic
    Accessible.ignored: InView.hidden
    Accessible.name: "Quorvane"
}
