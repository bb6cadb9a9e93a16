import QtQuick
import com.quorvane.components

// A state's dot and its name side by side.
Row {
    id: label

    // The service's raw state text, e.g. "READY".
    property string state

    spacing: 6

    StatusDot {
        objectName: "dot"
        anchors.verticalCenter: parent.verticalCenter
        size: 8
        state: label.state
    }

    Text {
        objectName: "title"
        anchors.verticalCenter: parent.verticalCenter
        text: Theme.stateTitle(label.state)
        font.pixelSize: 12
        color: Theme.primaryText
    }
}
