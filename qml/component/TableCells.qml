import QtQuick 2.12

// One row of a table: a cell per column, each clipped to its width. Used by the data-log
// table and the alarm summary for their header, statistic and data rows.
Row {
    id: row

    property var cells: []
    property var widths: []
    property color textColor: "black"
    property color cellColor: "transparent"
    property color lineColor: "#a0a0a0"
    property font font
    property int rowHeight: 20

    height: rowHeight

    Repeater {
        model: row.widths.length
        Rectangle {
            width: Number(row.widths[index])
            height: row.rowHeight
            color: row.cellColor
            border.color: row.lineColor
            border.width: 1
            clip: true
            Text {
                objectName: "cell"
                textFormat: Text.PlainText
                x: 3
                width: parent.width - 6
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                text: index < row.cells.length ? row.cells[index] : ""
                color: row.textColor
                font: row.font
            }
        }
    }
}
