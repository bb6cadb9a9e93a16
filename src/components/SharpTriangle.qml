import QtQuick
import QtQuick.Shapes

// A triangle with its apex at the top centre and its base on the bottom edge.
Shape {
    id: triangle

    property color fillColor: "black"

    antialiasing: true
    // Hardware renderers smooth a shape's edges only through multisampling.
    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
    layer.samples: 4

    ShapePath {
        fillColor: triangle.fillColor
        strokeWidth: -1
        strokeColor: "transparent"
        startX: triangle.width / 2
        startY: 0

        PathLine { x: triangle.width; y: triangle.height }
        PathLine { x: 0; y: triangle.height }
        PathLine { x: triangle.width / 2; y: 0 }
    }
}
