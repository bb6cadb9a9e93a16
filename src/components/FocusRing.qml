import QtQuick
import com.quorvane.components

// The keyboard focus mark of a control: a 2-point ring a point clear of the control's edge, so it
// lies on what surrounds the control and shows whatever the control's fill or state. A negative
// gap draws it inside, for a control that fills a clipping container.
Rectangle {
    id: ring

    // The control marked: its parent, or a sibling.
    property Item control: parent
    // The control holds the focus (a list says so for its current row).
    property bool active: !!control && control.activeFocus
    // Between the control's edge and the ring's inner edge.
    property real gap: 1
    property real controlRadius: 6

    objectName: "focusRing"
    anchors.fill: control
    anchors.margins: -(gap + border.width)
    radius: Math.max(0, controlRadius + gap + border.width)
    antialiasing: true
    color: "transparent"
    border.width: 2
    border.color: Theme.focusRing
    visible: active && FocusVisibility.keyboard
    z: 1000
}
