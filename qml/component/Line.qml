import QtQuick 2.12
import QtQuick.Shapes 1.12
import "qrc:/qml" as OrvanQml

OrvanQml.Rectangle {
    color: "transparent"
    border.width: 0

    Shape {
        objectName: "shape"
        anchors.fill: parent
        ShapePath {
            objectName: "path"
            strokeColor: obj.borderColor
            strokeWidth: obj.lineWidth
            fillColor: "transparent"
            startX: obj.startPoint.x
            startY: obj.startPoint.y
            PathLine {
                x: obj.endPoint.x
                y: obj.endPoint.y
            }
        }
    }
}
