import QtQuick 2.12
import QtQuick.Controls 2.12

// Shown instead of the start page when the project could not start: each problem of the load
// with its file, line and column and what is wrong, so that the author can fix the file.
Rectangle {
    id: fault

    // Rows with "file", "line", "column", "severity" and "reason".
    property var problems: []
    property string project
    property string stoppedAt

    readonly property int margin: 16
    readonly property color headColor: "#b3261e"
    readonly property color errorColor: "#b3261e"
    readonly property color warningColor: "#8a5a00"

    color: "#f5f5f5"

    MouseArea {
        anchors.fill: parent
    }

    Rectangle {
        id: head
        width: parent.width
        height: headColumn.height + 2 * fault.margin
        color: fault.headColor
        Column {
            id: headColumn
            x: fault.margin
            y: fault.margin
            width: parent.width - 2 * fault.margin
            spacing: 4
            Text {
                objectName: "faultTitle"
                width: parent.width
                wrapMode: Text.Wrap
                color: "white"
                font.pixelSize: 20
                font.bold: true
                textFormat: Text.PlainText
                text: qsTr("The panel could not start the project")
            }
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                color: "white"
                font.pixelSize: 14
                textFormat: Text.PlainText
                text: (fault.project.length > 0 ? fault.project + ": " : "")
                      + (fault.stoppedAt.length > 0 ? qsTr("the load stopped at %1. ").arg(fault.stoppedAt) : "")
                      + (fault.problems.length === 1 ? qsTr("1 problem found")
                                                     : qsTr("%1 problems found").arg(fault.problems.length))
                      + qsTr("; correct the files and start the panel again.")
            }
        }
    }

    ListView {
        id: list
        objectName: "faultProblems"
        anchors.top: head.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: fault.margin
        clip: true
        spacing: 10
        model: fault.problems
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: Column {
            width: list.width - 12
            spacing: 2
            readonly property var problem: modelData
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                font.pixelSize: 15
                font.bold: true
                textFormat: Text.PlainText
                color: problem.severity === "error" ? fault.errorColor : fault.warningColor
                text: (problem.file.length > 0 ? problem.file : qsTr("Project"))
                      + (problem.line > 0 ? qsTr(", line %1").arg(problem.line) : "")
                      + (problem.column > 0 ? qsTr(", column %1").arg(problem.column) : "")
                      + (problem.severity === "error" ? "" : qsTr(" (a warning: the load went on)"))
            }
            Text {
                objectName: "faultReason"
                width: parent.width
                wrapMode: Text.Wrap
                font.pixelSize: 14
                textFormat: Text.PlainText
                color: "#202020"
                text: problem.reason
            }
        }
    }
}
