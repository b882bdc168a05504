import QtQuick 2.15
import QtQuick.Controls 2.15

// The columns of a table: when together they are wider than the table, they scroll sideways
// together, with a scroll bar at the bottom. The table's rows go inside.
Flickable {
    id: sideways
    objectName: "columns"

    property var columnWidths: []
    readonly property real columnsWidth: {
        var sum = 0
        for (var i = 0; i < columnWidths.length; ++i)
            sum += Number(columnWidths[i])
        return sum
    }
    readonly property bool scrollsSideways: columnsWidth > width
    // What the scroll bar takes of the bottom while it shows.
    readonly property real barHeight: scrollsSideways ? sideBar.height : 0

    contentWidth: Math.max(width, columnsWidth)
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    interactive: scrollsSideways
    clip: true
    ScrollBar.horizontal: ScrollBar {
        id: sideBar
        objectName: "sideScrollBar"
        policy: sideways.scrollsSideways ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }
}
