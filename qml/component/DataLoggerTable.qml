import QtQuick 2.15
import "qrc:/qml" as OrvanQml

// Data-log table: header of column titles, the statistic rows, then the sampled rows newest
// first, scrolling; columns wider than the object together scroll sideways.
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

    readonly property int rowHeight: Math.max(16, Math.ceil(metrics.height) + 6)

    FontMetrics {
        id: metrics
        font: cellFont.font
    }
    Text {
        id: cellFont
        textFormat: Text.PlainText
        visible: false
        font.family: obj.fontFamily
        font.pointSize: Math.max(1, obj.pointSize)
        font.weight: obj.fontWeight
        font.italic: obj.italic
        font.underline: obj.underline
    }

    OrvanQml.SidewaysColumns {
        id: sideways
        anchors.fill: parent
        columnWidths: obj.columnWidths

        Column {
            id: fixedRows

            OrvanQml.TableCells {
                objectName: "header"
                rowHeight: root.rowHeight
                cells: obj.columnTitles
                widths: obj.columnWidths
                cellColor: "#d8d8d8"
                textColor: obj.fontColor
                font: cellFont.font
            }
            Repeater {
                objectName: "statistics"
                model: obj.statisticRows
                OrvanQml.TableCells {
                    objectName: "statisticRow"
                    rowHeight: root.rowHeight
                    cells: modelData
                    widths: obj.columnWidths
                    cellColor: "#eeeeee"
                    textColor: obj.fontColor
                    font: cellFont.font
                }
            }
        }

        ListView {
            id: list
            objectName: "rows"
            y: fixedRows.height
            width: sideways.contentWidth
            height: Math.max(0, sideways.height - y - sideways.barHeight)
            clip: true
            model: obj.rowModel
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds

            delegate: OrvanQml.TableCells {
                objectName: "dataRow"
                rowHeight: root.rowHeight
                cells: model.cells
                widths: obj.columnWidths
                textColor: obj.fontColor
                font: cellFont.font
            }
        }
    }
}
