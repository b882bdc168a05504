import QtQuick 2.12
import "qrc:/qml" as OrvanQml

// An ellipse painted on a canvas one pixel larger on every side, so the stroke is not cut.
OrvanQml.Rectangle {
    id: root

    x: obj.x - 1
    y: obj.y - 1
    z: obj.z
    width: obj.width + 2
    height: obj.height + 2
    color: "transparent"
    border.width: 0

    Canvas {
        id: canvas
        objectName: "canvas"
        anchors.fill: parent
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.beginPath()
            ctx.ellipse(1, 1, obj.width, obj.height)
            ctx.fillStyle = obj.backgroundColor
            ctx.fill()
            ctx.strokeStyle = obj.borderColor
            ctx.lineWidth = 1
            ctx.stroke()
        }
    }

    Connections {
        target: obj
        function onBackgroundColorChanged() { canvas.requestPaint() }
        function onBorderColorChanged() { canvas.requestPaint() }
        function onWidthChanged() { canvas.requestPaint() }
        function onHeightChanged() { canvas.requestPaint() }
    }
}
