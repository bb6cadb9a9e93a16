import QtQuick
import QtQuick.Layouts
import com.quorvane.components

// The rounded, outlined panel a settings section shows its rows on. Children go into a column.
Rectangle {
    default property alias rows: column.data

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight
    radius: 8
    antialiasing: true
    color: Theme.subtleFill
    border.width: 1
    border.color: Theme.border
    clip: true

    ColumnLayout {
        id: column

        width: parent.width
        spacing: 0
    }
}
