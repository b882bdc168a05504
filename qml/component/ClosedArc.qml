import QtQuick 2.12
import QtQuick.Shapes 1.12
import "qrc:/qml" as OrvanQml

// The arc closed by a straight line back to its start, filled.
OrvanQml.Rectangle {
    color: "transparent"
    border.width: 0

    Shape {
        objectName: "shape"
        anchors.fill: parent
        ShapePath {
            objectName: "path"
            strokeColor: obj.borderColor
            fillColor: obj.backgroundColor
            startX: obj.startPoint.x
            startY: obj.startPoint.y
            PathArc {
                x: obj.endPoint.x
                y: obj.endPoint.y
                radiusX: obj.radiusX
                radiusY: obj.radiusY
            }
            PathLine {
                x: obj.startPoint.x
                y: obj.startPoint.y
            }
        }
    }
}
