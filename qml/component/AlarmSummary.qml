import QtQuick 2.15
import "qrc:/qml" as OrvanQml

// Alarm summary: optional tools row and header, then the events of the alarm group, newest
// first, coloured by level and state; columns wider than the object together scroll
// sideways. A touch on a row acknowledges its alarm.
Rectangle {
    id: root

    x: obj.x
    y: obj.y
    z: obj.z
    width: obj.width
    height: obj.height
    color: obj.backgroundColor
    border.color: obj.borderColor
    border.width: obj.frameVisible ? 1 : 0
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

    Row {
        id: tools
        objectName: "tools"
        visible: obj.showTools
        x: 2
        y: 2
        height: visible ? root.rowHeight : 0
        spacing: 4

        Repeater {
            // Acknowledge all; the active filter, lit while on.
            model: 2
            Rectangle {
                objectName: "tool" + index
                width: toolLabel.implicitWidth + 16
                height: tools.height
                radius: 3
                color: index === 1 && obj.activeFilter ? "#7b9dd3" : "#e0e0e0"
                border.color: "#808080"
                Text {
                    id: toolLabel
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: index === 0 ? "Ack All" : "Active"
                    font: cellFont.font
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        if (index === 0)
                            obj.acknowledgeAll()
                        else
                            obj.activeFilter = !obj.activeFilter
                    }
                }
            }
        }
    }

    // The header and the rows scroll sideways together when the columns are wider than the
    // summary; the tools stay.
    OrvanQml.SidewaysColumns {
        id: sideways
        y: tools.y + tools.height + (tools.visible ? 2 : 0)
        width: root.width
        height: Math.max(0, root.height - y)
        columnWidths: obj.columnWidths

        OrvanQml.TableCells {
            id: header
            objectName: "header"
            visible: obj.showHeader
            height: visible ? root.rowHeight : 0
            rowHeight: root.rowHeight
            cells: obj.columnTitles
            widths: obj.columnWidths
            cellColor: "#d8d8d8"
            textColor: obj.fontColor
            font: cellFont.font
        }

        ListView {
            id: list
            objectName: "rows"
            y: header.height
            width: sideways.contentWidth
            height: Math.max(0, sideways.height - y - sideways.barHeight)
            clip: true
            model: obj.rowModel
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds

            delegate: Item {
                objectName: "alarmRow"
                width: list.width
                height: root.rowHeight

                OrvanQml.TableCells {
                    rowHeight: root.rowHeight
                    cells: model.cells
                    widths: obj.columnWidths
                    textColor: model.textColor
                    font: cellFont.font
                }
                MouseArea {
                    objectName: "rowTouch"
                    anchors.fill: parent
                    onClicked: obj.acknowledgeRow(index)
                }
            }
        }
    }
}
