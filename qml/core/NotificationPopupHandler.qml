import QtQuick 2.12
import QtQuick.Controls 2.12 as Controls
import QtQuick.Window 2.12
import "qrc:/qml" as OrvanQml

// The window of all notifications: time and text of each row, scrollable.
Window {
    id: window

    property var errorModel
    property alias animate: buttons.animate

    signal requestMinimize()
    signal requestClose()

    flags: Qt.Dialog | Qt.CustomizeWindowHint | Qt.WindowTitleHint
    width: Math.min(800, Screen.width * 0.8)
    height: 240

    function centre() {
        x = (Screen.width - width) / 2
        y = (Screen.height - height) / 2
    }

    onVisibleChanged: {
        if (visible)
            centre()
        list.positionViewAtBeginning()
        list.currentIndex = 0
    }

    OrvanQml.NotificationNavigationalButtons {
        id: buttons
        objectName: "buttons"
        anchors.top: parent.top
        anchors.right: parent.right
        height: 32
        width: 70
        onRequestMinimize: window.requestMinimize()
        onRequestClose: window.requestClose()
    }

    ListView {
        id: list
        objectName: "list"
        anchors.top: buttons.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 6
        clip: true
        model: window.errorModel
        Controls.ScrollBar.vertical: Controls.ScrollBar {}
        delegate: Column {
            width: list.width
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: Qt.formatDateTime(new Date(), "dd/MM/yy hh:mm:ss")
                font.pixelSize: 9
                wrapMode: Text.WordWrap
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: model.properties && model.properties.text !== undefined ? model.properties.text : ""
                font.pixelSize: 12
                wrapMode: Text.WordWrap
            }
        }
    }

    Connections {
        target: window.errorModel
        function onRowsInserted() {
            if (window.animate) {
                list.positionViewAtBeginning()
                list.currentIndex = 0
            }
        }
    }
}
