import QtQuick 2.12
import QtQuick.Controls 2.12

// A list of notifications, newest first, as a panel inside the window: each row its time, its
// text and how often it came; rows the operator may dismiss have a close button.
Rectangle {
    id: panel

    property var model: null
    property string title
    property bool dismissable: true
    property string otherListName
    signal closeRequested()
    signal otherListRequested()

    readonly property int margin: 8
    readonly property int rowSpacing: 6
    readonly property int buttonHeight: 32

    color: "#fbfbfb"
    border.color: "#808080"
    radius: 4

    MouseArea {
        anchors.fill: parent
    }

    Row {
        id: head
        x: panel.margin
        y: panel.margin
        width: parent.width - 2 * panel.margin
        height: panel.buttonHeight
        spacing: panel.margin
        Text {
            width: head.width - otherButton.width - closeButton.width - 2 * head.spacing
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            font.pixelSize: 16
            font.bold: true
            text: panel.title
        }
        Button {
            id: otherButton
            objectName: "otherList"
            visible: panel.otherListName.length > 0
            height: parent.height
            text: panel.otherListName
            onClicked: panel.otherListRequested()
        }
        Button {
            id: closeButton
            objectName: "closeList"
            height: parent.height
            text: qsTr("Close")
            onClicked: panel.closeRequested()
        }
    }

    Text {
        anchors.centerIn: list
        visible: list.count === 0
        color: "#606060"
        font.pixelSize: 14
        text: qsTr("Nothing to show")
    }

    ListView {
        id: list
        objectName: "notificationRows"
        anchors.top: head.bottom
        anchors.topMargin: panel.margin
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: panel.margin
        clip: true
        spacing: panel.rowSpacing
        model: panel.model
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: Rectangle {
            objectName: "notificationRow"
            width: list.width - 10
            height: Math.max(rowText.height + 8, panel.dismissable ? panel.buttonHeight : 0)
            color: model.unread ? "#e8f0fb" : "transparent"
            radius: 3
            Column {
                id: rowText
                x: 4
                y: 4
                width: parent.width - 8 - (panel.dismissable ? dismissButton.width + 4 : 0)
                Text {
                    width: parent.width
                    font.pixelSize: 11
                    color: "#505050"
                    text: Qt.formatDateTime(model.lastTime, "yyyy-MM-dd hh:mm:ss")
                          + (model.repeats > 1 ? "   " + qsTr("%1 times since %2").arg(model.repeats)
                                                      .arg(Qt.formatDateTime(model.firstTime, "hh:mm:ss")) : "")
                }
                Text {
                    objectName: "notificationText"
                    width: parent.width
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    textFormat: Text.PlainText
                    color: "#202020"
                    text: model.text
                }
            }
            Button {
                id: dismissButton
                objectName: "dismiss"
                visible: panel.dismissable
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: panel.buttonHeight
                height: panel.buttonHeight
                text: "\u2715"
                onClicked: panel.model.dismiss(index)
            }
        }
    }
}
