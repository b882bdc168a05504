import QtQuick 2.12
import QtQuick.Shapes 1.12
import "qrc:/qml" as OrvanQml

// From obj.startPoint through every point of obj.points; filled with the background colour
// (transparent for a polyline). The segments are made when the points first arrive and
// moved in place while the number of points stays the same.
OrvanQml.Rectangle {
    id: root

    color: "transparent"
    border.width: 0

    Component {
        id: segment
        PathLine {}
    }

    function updateSegments() {
        var points = obj.points
        var elements = path.pathElements
        if (elements.length !== points.length) {
            var made = []
            for (var i = 0; i < points.length; ++i)
                made.push(segment.createObject(path, { x: points[i].x, y: points[i].y }))
            path.pathElements = made
            return
        }
        for (var j = 0; j < points.length; ++j) {
            elements[j].x = points[j].x
            elements[j].y = points[j].y
        }
    }

    Component.onCompleted: updateSegments()

    Connections {
        target: obj
        function onShapeChanged() { root.updateSegments() }
    }

    Shape {
        objectName: "shape"
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 8
        ShapePath {
            id: path
            objectName: "path"
            strokeColor: obj.borderColor
            strokeWidth: obj.lineWidth
            fillColor: obj.backgroundColor
            fillRule: ShapePath.WindingFill
            startX: obj.startPoint.x
            startY: obj.startPoint.y
        }
    }
}
