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

    // The layer that multisamples the shape keeps only what lies inside it, so it covers every
    // point with room for the stroke and its joins (a miter reaches one line width past a
    // point), also where the points leave the object's box.
    readonly property rect paintedArea: {
        var margin = obj.lineWidth + 2
        var points = obj.points
        var left = Math.min(0, obj.startPoint.x)
        var top = Math.min(0, obj.startPoint.y)
        var right = Math.max(width, obj.startPoint.x)
        var bottom = Math.max(height, obj.startPoint.y)
        for (var i = 0; i < points.length; ++i) {
            left = Math.min(left, points[i].x)
            top = Math.min(top, points[i].y)
            right = Math.max(right, points[i].x)
            bottom = Math.max(bottom, points[i].y)
        }
        return Qt.rect(left - margin, top - margin, right - left + 2 * margin, bottom - top + 2 * margin)
    }

    Item {
        id: layerArea
        objectName: "layerArea"
        x: root.paintedArea.x
        y: root.paintedArea.y
        width: root.paintedArea.width
        height: root.paintedArea.height
        layer.enabled: true
        layer.samples: 8

        Shape {
            objectName: "shape"
            x: -layerArea.x
            y: -layerArea.y
            width: root.width
            height: root.height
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
}
