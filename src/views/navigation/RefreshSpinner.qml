import QtQuick
import com.quorvane.components

// The small grey spinner beside the wordmark while a refresh asked for by the user runs: a small
// control's spinner drawn at 0.62 of its size, framed 10 wide and 14 high, half a point low.
Item {
    implicitWidth: 10
    implicitHeight: 14

    Spinner {
        width: 10
        height: 10
        anchors.centerIn: parent
        anchors.verticalCenterOffset: 0.5
        color: Theme.spinnerDot
    }
}
