import QtQuick 2.12
import QtQuick.Window 2.12
import "qrc:/qml" as OrvanQml

// The panel window: pages go under "content"; the load overlay covers it from the first frame
// to the start page, the fault screen replaces the page when the project cannot start, and the
// indicators hold the operator's notifications, the author's log and who is logged in.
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

    FaultScreen {
        id: fault
        objectName: "faultScreen"
        anchors.fill: parent
        visible: false
    }

    // The operator's indicators: the notifications' badge and who is logged in (with the login
    // it opens, also offered for a touch refused for its level). The panel places them where
    // they hide nothing of the page: beside or below it, or where none of its objects is.
    Item {
        id: indicators
        objectName: "operatorIndicators"
        width: indicatorRow.implicitWidth
        height: indicatorRow.implicitHeight
        Row {
            id: indicatorRow
            spacing: 4
            NotificationBadge {
                id: badge
                objectName: "notificationBadge"
                area: window.contentItem
                notifications: operatorNotifications
                log: authorLog
            }
            OrvanQml.UserIndicator {
                id: userIndicator
                security: Security
                onClicked: login.open("")
            }
        }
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
}
