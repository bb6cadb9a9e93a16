import QtQuick
import com.quorvane.components

// The one-point hairline between sections.
Rectangle {
    implicitHeight: 1
    implicitWidth: parent ? parent.width : 0
    color: Theme.divider
}
