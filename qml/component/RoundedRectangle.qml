import QtQuick 2.12
import QtQuick.Shapes 1.12
import "qrc:/qml" as OrvanQml

// Four corner arcs joined by straight sides; a radius never exceeds half its side.
OrvanQml.Rectangle {
    id: root

    readonly property real cornerRadiusX: width < 2 * obj.radiusX ? width / 2 : obj.radiusX
    readonly property real cornerRadiusY: height < 2 * obj.radiusY ? height / 2 : obj.radiusY

    color: "transparent"
    border.width: 0

    Shape {
        objectName: "shape"
        anchors.fill: parent
        ShapePath {
            objectName: "path"
            strokeColor: obj.borderColor
            fillColor: obj.backgroundColor
            startX: root.cornerRadiusX
            startY: 0
            PathLine { x: root.width - root.cornerRadiusX; y: 0 }
            PathArc { x: root.width; y: root.cornerRadiusY; radiusX: root.cornerRadiusX; radiusY: root.cornerRadiusY }
            PathLine { x: root.width; y: root.height - root.cornerRadiusY }
            PathArc { x: root.width - root.cornerRadiusX; y: root.height; radiusX: root.cornerRadiusX; radiusY: root.cornerRadiusY }
            PathLine { x: root.cornerRadiusX; y: root.height }
            PathArc { x: 0; y: root.height - root.cornerRadiusY; radiusX: root.cornerRadiusX; radiusY: root.cornerRadiusY }
            PathLine { x: 0; y: root.cornerRadiusY }
            PathArc { x: root.cornerRadiusX; y: 0; radiusX: root.cornerRadiusX; radiusY: root.cornerRadiusY }
        }
    }
}
