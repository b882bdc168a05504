import QtQuick 2.12

// Trend graph: plot area with grid, one polyline per pen over the last display range,
// value axis from minimumY to maximumY, optional legend.
Rectangle {
    id: root

    x: obj.x
    y: obj.y
    z: obj.z
    width: obj.width
    height: obj.height
    color: obj.backgroundColor
    border.color: obj.borderColor
    border.width: 1
    visible: obj.visible

    readonly property real axisMin: obj.minimumY !== undefined ? Number(obj.minimumY) : 0
    readonly property real axisMax: obj.maximumY !== undefined ? Number(obj.maximumY) : 100
    readonly property int legendHeight: obj.showLegend ? 18 : 0

    Rectangle {
        id: plot
        objectName: "plotArea"
        x: 4
        y: 4
        width: Math.max(0, root.width - 8)
        height: Math.max(0, root.height - 8 - root.legendHeight)
        color: obj.plotAreaBackgroundColor
        clip: true

        Repeater {
            model: Math.max(0, obj.xGridLineCount)
            Rectangle {
                x: (index + 1) * plot.width / (obj.xGridLineCount + 1)
                width: 1
                height: plot.height
                color: obj.gridColor
            }
        }
        Repeater {
            model: Math.max(0, obj.yGridLineCount)
            Rectangle {
                y: (index + 1) * plot.height / (obj.yGridLineCount + 1)
                height: 1
                width: plot.width
                color: obj.gridColor
            }
        }

        Canvas {
            id: canvas
            objectName: "pens"
            anchors.fill: parent
            onPaint: {
                var ctx = getContext("2d")
                ctx.clearRect(0, 0, width, height)
                var pens = obj.trendTags
                var now = Date.now()
                var span = Math.max(1, obj.displayRange) * 1000
                var range = root.axisMax - root.axisMin
                if (range === 0)
                    range = 1
                for (var p = 0; p < pens.length; ++p) {
                    var points = pens[p].points()
                    if (points.length === 0)
                        continue
                    ctx.strokeStyle = pens[p].color
                    ctx.lineWidth = 1.5
                    ctx.beginPath()
                    for (var i = 0; i < points.length; ++i) {
                        // Newest at the right edge; inverted puts it at the left.
                        var age = (now - points[i].x) / span
                        var px = obj.inverted ? age * width : (1 - age) * width
                        var py = height - (points[i].y - root.axisMin) / range * height
                        if (i === 0)
                            ctx.moveTo(px, py)
                        else
                            ctx.lineTo(px, py)
                    }
                    ctx.stroke()
                }
            }
        }
    }

    Row {
        objectName: "legend"
        visible: obj.showLegend
        x: 4
        y: root.height - root.legendHeight
        spacing: 8
        Repeater {
            model: obj.trendTags
            Row {
                spacing: 3
                Rectangle {
                    width: 10
                    height: 10
                    anchors.verticalCenter: parent.verticalCenter
                    color: modelData.color
                }
                Text {
                    text: modelData.tagDescription
                    font.pixelSize: 11
                }
            }
        }
    }

    Connections {
        target: obj
        function onSamplesChanged() { canvas.requestPaint() }
        function onTrendTagsChanged() { canvas.requestPaint() }
        function onSettingsChanged() { canvas.requestPaint() }
    }
}
