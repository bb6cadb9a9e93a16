import QtQuick
import QtQuick.Shapes
import com.quorvane.components

// The small grey spinner beside the wordmark while a refresh asked for by the user runs.
Item {
    implicitWidth: 10
    implicitHeight: 14

    Shape {
        id: ring

        // A small control's spinner drawn at 0.62 of its size.
        width: 10
        height: 10
        anchors.centerIn: parent
        anchors.verticalCenterOffset: 0.5
        antialiasing: true

        ShapePath {
            strokeColor: Theme.spinnerDot
            strokeWidth: 1.5
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap

            PathAngleArc {
                centerX: 5
                centerY: 5
                radiusX: 4
                radiusY: 4
                startAngle: 0
                sweepAngle: 270
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
        }
    }
}
