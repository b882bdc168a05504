import QtQuick 2.12

// The operator's notifications as a small badge in a corner of the window: the count of
// unread ones, a tap opens their list (newest first), and from there the author's log.
// It covers no more of the page than its own few pixels, and only while there is something.
Item {
    id: badge

    property var notifications: null
    property var log: null
    // The area the lists open over (the window's).
    property Item area: parent

    readonly property int unread: notifications ? notifications.unreadCount : 0
    readonly property int total: notifications ? notifications.count : 0
    readonly property int badgeHeight: 22
    readonly property int listMargin: 8
    readonly property bool listOpen: operatorList.visible || logList.visible

    width: pill.width
    height: badgeHeight

    function openList() {
        logList.visible = false
        operatorList.visible = true
        if (notifications)
            notifications.markAllRead()
    }
    function openLog() {
        operatorList.visible = false
        logList.visible = true
    }

    Rectangle {
        id: pill
        objectName: "badge"
        width: Math.max(badge.badgeHeight, label.implicitWidth + 12)
        height: badge.badgeHeight
        radius: height / 2
        color: badge.unread > 0 ? "#c62828" : "#50606c"
        border.color: "white"
        border.width: 1
        // With nothing to tell, a faint dot that still opens the log.
        opacity: badge.unread > 0 || badge.total > 0 ? 1 : 0.35
        Text {
            id: label
            objectName: "badgeCount"
            anchors.centerIn: parent
            color: "white"
            font.pixelSize: 13
            font.bold: true
            text: badge.unread > 0 ? String(badge.unread) : (badge.total > 0 ? "\u2713" : "")
        }
        MouseArea {
            anchors.fill: parent
            anchors.margins: -4
            onClicked: badge.listOpen ? (operatorList.visible = logList.visible = false) : badge.openList()
        }
    }

    NotificationList {
        id: operatorList
        objectName: "operatorList"
        visible: false
        parent: badge.area
        z: 1000
        width: Math.min(420, parent.width - 2 * badge.listMargin)
        height: Math.min(320, parent.height - 2 * badge.listMargin - badge.badgeHeight)
        x: parent.width - width - badge.listMargin
        y: badge.badgeHeight + 2 * badge.listMargin
        model: badge.notifications
        title: qsTr("Notifications")
        otherListName: qsTr("Log")
        onCloseRequested: visible = false
        onOtherListRequested: badge.openLog()
    }
    NotificationList {
        id: logList
        objectName: "logList"
        visible: false
        parent: badge.area
        z: 1000
        width: parent.width - 2 * badge.listMargin
        height: parent.height - 3 * badge.listMargin - badge.badgeHeight
        x: badge.listMargin
        y: badge.badgeHeight + 2 * badge.listMargin
        model: badge.log
        title: qsTr("Log (for the project's author)")
        dismissable: false
        otherListName: qsTr("Notifications")
        onCloseRequested: visible = false
        onOtherListRequested: badge.openList()
    }
}
