import QtQuick
import QtQuick.Layouts
import com.quorvane.components

// The hairline between two rows of a card, inset like the rows' content.
GeistDivider {
    Layout.fillWidth: true
    Layout.leftMargin: 12
    Layout.rightMargin: 12
}
