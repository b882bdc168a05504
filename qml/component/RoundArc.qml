import QtQuick 2.12
import QtQuick.Shapes 1.12
import "qrc:/qml" as OrvanQml

// A pie slice: the arc, a line to obj.connectingPoint and back to the start, filled.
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
                x: obj.connectingPoint.x
                y: obj.connectingPoint.y
            }
            PathLine {
                x: obj.startPoint.x
                y: obj.startPoint.y
            }
        }
    }
}
