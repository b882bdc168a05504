import QtQuick 2.12

// An item of the banner; with autoDismiss it deletes its notification after dismissInterval.
Item {
    id: item

    property var notification: null
    property int dismissInterval: 3000
    property bool autoDismiss: false

    anchors.fill: parent
    clip: true

    Component {
        id: dismissTimer
        Timer {
            running: true
            onTriggered: {
                if (item.notification)
                    item.notification.requestDelete()
            }
        }
    }

    Component.onCompleted: {
        if (notification && autoDismiss)
            dismissTimer.createObject(item, { interval: dismissInterval })
    }
}
