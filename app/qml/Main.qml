import QtQuick 2.12
import QtQuick.Window 2.12
import "qrc:/qml" as OrvanQml

// The panel window: pages go under "content"; the load overlay covers it from the first frame
// to the start page, the fault screen replaces the page when the project cannot start, and the
// badge in the corner holds the operator's notifications and the author's log.
Window {
    id: window
    width: 800
    height: 480
    color: "black"
    title: qsTr("orvan-hmi")

    function setProgressBarVisible(visible) { overlay.visible = visible }
    function setProgressBar(value) { overlay.value = value }
    function showFault(project, stoppedAt, problems) {
        fault.project = project
        fault.stoppedAt = stoppedAt
        fault.problems = problems
        fault.visible = true
        overlay.visible = false
    }

    Item {
        id: content
        objectName: "content"
        anchors.fill: parent
    }

    LoadOverlay {
        id: overlay
        objectName: "loadOverlay"
        anchors.fill: parent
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

    FaultScreen {
        id: fault
        objectName: "faultScreen"
        anchors.fill: parent
        visible: false
    }

    NotificationBadge {
        id: badge
        objectName: "notificationBadge"
        // In the corner, beside the user indicator.
        anchors.top: parent.top
        anchors.topMargin: 2
        anchors.right: userIndicator.left
        anchors.rightMargin: 4
        z: 100
        notifications: operatorNotifications
        log: authorLog
    }
}
