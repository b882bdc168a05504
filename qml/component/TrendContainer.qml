import QtQuick 2.12
import Orvan.Trend 1.0

// Trend graph: plot area with grid and pens over the display range, value axis labels from
// minimumY to maximumY, time axis labels, legend with the date, and the controls row.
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
    clip: true

    readonly property bool axisValid: obj.minimumY !== undefined && obj.maximumY !== undefined
                                      && Number(obj.maximumY) > Number(obj.minimumY)
    readonly property real axisMin: axisValid ? Number(obj.minimumY) : 0
    readonly property real axisMax: axisValid ? Number(obj.maximumY) : 100
    readonly property int yLabelWidth: obj.showYAxisLabels ? 40 : 0
    readonly property int xLabelHeight: obj.showXAxisLabels ? 14 : 0
    readonly property int legendHeight: obj.showLegend ? 18 : 0
    readonly property int controlsHeight: obj.showControls ? 24 : 0
    readonly property int labelPixelSize: 10
    readonly property int legendPixelSize: 11
    // Labels and legend in a colour that reads on the trend's own background.
    readonly property color labelColor: Qt.colorEqual(obj.backgroundColor, "transparent")
                                        || luminance(obj.backgroundColor) > 0.5 ? "#202020" : "#e8e8e8"
    // Every how many grid lines a time label goes, so that neighbours do not overlap, also
    // where the labels at the ends are pushed inwards by half their width.
    readonly property int timeLabelStep: {
        var slots = Math.max(0, obj.xGridLineCount) + 1
        var spacing = plot.width / slots
        return spacing > 0 ? Math.max(1, Math.ceil((timeMetrics.width * 1.5 + 6) / spacing)) : 1
    }

    function luminance(color) {
        return 0.2126 * color.r + 0.7152 * color.g + 0.0722 * color.b
    }

    TextMetrics {
        id: timeMetrics
        font.pixelSize: root.labelPixelSize
        text: "00:00:00"
    }

    // The controls row, by position: pause or resume, back, forward, live.
    function control(index) {
        if (index === 0) {
            if (obj.live)
                obj.pause()
            else
                obj.goLive()
        } else if (index === 1) {
            obj.scrollBack()
        } else if (index === 2) {
            obj.scrollForward()
        } else {
            obj.goLive()
        }
    }

    function valueText(value) {
        var span = Math.abs(axisMax - axisMin)
        return value.toFixed(span >= 10 ? 0 : (span >= 1 ? 1 : 2))
    }

    Rectangle {
        id: plot
        objectName: "plotArea"
        x: 4 + root.yLabelWidth
        y: 4
        width: Math.max(0, root.width - x - 4)
        height: Math.max(0, root.height - 8 - root.xLabelHeight - root.legendHeight - root.controlsHeight)
        color: obj.plotAreaBackgroundColor
        clip: true

        TrendGrid {
            objectName: "grid"
            anchors.fill: parent
            verticalLines: obj.xGridLineCount
            horizontalLines: obj.yGridLineCount
            color: obj.gridColor
        }

        TrendPlot {
            objectName: "pens"
            anchors.fill: parent
            trend: obj
        }
    }

    Repeater {
        model: obj.showYAxisLabels ? Math.max(0, obj.yGridLineCount) + 2 : 0
        Text {
            objectName: "yLabel"
            textFormat: Text.PlainText
            readonly property real share: index / (Math.max(0, obj.yGridLineCount) + 1)
            x: 2
            width: root.yLabelWidth - 2
            y: Math.min(Math.max(0, plot.y + share * plot.height - height / 2), plot.y + plot.height - height)
            horizontalAlignment: Text.AlignRight
            font.pixelSize: root.labelPixelSize
            color: root.labelColor
            text: root.valueText(root.axisMax - share * (root.axisMax - root.axisMin))
        }
    }

    Repeater {
        id: timeLabels
        model: obj.showXAxisLabels ? Math.max(0, obj.xGridLineCount) + 2 : 0
        Text {
            objectName: "xLabel"
            textFormat: Text.PlainText
            readonly property real share: index / (Math.max(0, obj.xGridLineCount) + 1)
            // Newest at the right edge; inverted, at the left.
            readonly property real age: (obj.inverted ? share : 1 - share) * obj.displayRange * 1000
            x: Math.min(Math.max(0, plot.x + share * plot.width - width / 2), root.width - width)
            y: plot.y + plot.height + 1
            // Counted from the newest end, which always keeps its label.
            visible: (obj.inverted ? index : timeLabels.count - 1 - index) % root.timeLabelStep === 0
            font.pixelSize: root.labelPixelSize
            color: root.labelColor
            text: Qt.formatTime(new Date(obj.viewEndTime - age), "hh:mm:ss")
        }
    }

    Row {
        objectName: "legend"
        visible: obj.showLegend
        x: plot.x
        y: plot.y + plot.height + root.xLabelHeight + 1
        height: root.legendHeight
        spacing: 8
        Text {
            objectName: "legendDate"
            textFormat: Text.PlainText
            visible: obj.showDate
            y: (root.legendHeight - height) / 2
            font.pixelSize: root.legendPixelSize
            color: root.labelColor
            text: Qt.formatDate(new Date(obj.viewEndTime), obj.dateFormat)
        }
        Repeater {
            model: obj.trendTags
            Row {
                spacing: 3
                y: (root.legendHeight - height) / 2
                Rectangle {
                    width: 10
                    height: 10
                    y: (parent.height - height) / 2
                    color: modelData.color
                }
                Text {
                    textFormat: Text.PlainText
                    text: modelData.tagDescription
                    font.pixelSize: root.legendPixelSize
                    color: root.labelColor
                }
            }
        }
    }

    Row {
        id: controls
        objectName: "controls"
        visible: obj.showControls
        x: 4
        y: root.height - root.controlsHeight
        height: root.controlsHeight - 2
        spacing: 4
        Repeater {
            model: [obj.live ? "Pause" : "Resume", "<<", ">>", "Live"]
            Rectangle {
                objectName: "control" + index
                width: Math.max(36, controlLabel.implicitWidth + 12)
                height: controls.height
                radius: 3
                color: "#e0e0e0"
                border.color: "#808080"
                Text {
                    id: controlLabel
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    font.pixelSize: 11
                    text: modelData
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.control(index)
                }
            }
        }
    }
}
