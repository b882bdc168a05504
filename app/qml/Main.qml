import QtQuick 2.12
import QtQuick.Window 2.12
import QtQuick.Controls 2.12
import "qrc:/qml" as OrvanQml

// The panel window: pages go under "content"; a progress bar covers the load; load warnings
// and runtime notifications appear in the notification banner.
Window {
    id: window
    width: 800
    height: 480
    color: "black"
    title: qsTr("orvan-hmi")

    function setProgressBarVisible(visible) { progress.visible = visible }
    function setProgressBar(value) { progress.value = value }
    function notify(text) {
        notifications.errorModel.append({ "url": "qrc:/qml/BannerText.qml",
                                          "properties": { "text": text } })
    }

    Item {
        id: content
        objectName: "content"
        anchors.fill: parent
    }

    Rectangle {
        anchors.fill: parent
        visible: progress.visible
        color: "#202428"
        ProgressBar {
            id: progress
            visible: false
            anchors.centerIn: parent
            width: parent.width * 0.6
            from: 0
            to: 15
        }
    }

    // Who is logged in, and the login it opens (also offered for a touch refused for its level).
    OrvanQml.UserIndicator {
        id: userIndicator
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 2
        security: Security
        onClicked: login.open("")
    }
    OrvanQml.LoginDialog {
        id: login
        anchors.fill: parent
        security: Security
    }
    Connections {
        target: Security
        function onTouchRefused(level) { login.offer(level) }
    }

    OrvanQml.NotificationCenter {
        id: notifications
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 48
        errorModel: ListModel {}
    }
}
