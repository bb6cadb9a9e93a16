import QtQuick
import com.quorvane.components

// The Vercel triangle in the text colour.
SharpTriangle {
    // The width; the height follows the mark's proportions.
    property real size: 48

    implicitWidth: size
    implicitHeight: size * 0.875
    fillColor: Theme.primaryText

    Accessible.role: Accessible.Graphic
    Accessible.ignored: InView.hidden
    Accessible.name: "Vercel"
}
