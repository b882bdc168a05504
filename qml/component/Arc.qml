import QtQuick 2.12
import QtQuick.Shapes 1.12
import "qrc:/qml" as OrvanQml

// A quarter ellipse from obj.startPoint to obj.endPoint, not filled.
OrvanQml.Rectangle {
    color: "transparent"
    border.width: 0

    Shape {
        objectName: "shape"
        anchors.fill: parent
        ShapePath {
            objectName: "path"
            strokeColor: obj.borderColor
            fillColor: "transparent"
            startX: obj.startPoint.x
            startY: obj.startPoint.y
            PathArc {
                x: obj.endPoint.x
                y: obj.endPoint.y
                radiusX: obj.radiusX
                radiusY: obj.radiusY
            }
        }
    }
}
