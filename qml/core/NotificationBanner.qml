import QtQuick 2.12
import "qrc:/qml" as OrvanQml

// One notification at a time in a white strip, with the navigational buttons at the right.
Rectangle {
    id: banner

    property var errorModel
    property alias animate: buttons.animate

    signal requestMinimize()
    signal requestClose()

    color: "white"
    border.color: "#e0e0e0"

    ListView {
        id: list
        objectName: "list"
        anchors.left: parent.left
        anchors.leftMargin: 15
        anchors.right: buttons.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        clip: true
        interactive: false
        model: banner.errorModel
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        delegate: Loader {
            width: list.width
            height: list.height
            Component.onCompleted: setSource(model.url, model.properties)
        }
    }

    // While animating, the rows take turns.
    Timer {
        interval: 3000
        repeat: true
        running: banner.visible && banner.animate && list.count > 1
        onTriggered: list.currentIndex = (list.currentIndex + 1) % list.count
    }

    Connections {
        target: banner.errorModel
        function onRowsInserted() {
            if (banner.animate)
                list.currentIndex = 0
        }
    }

    OrvanQml.NotificationNavigationalButtons {
        id: buttons
        objectName: "buttons"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 3
        width: 70
        dockImage: "qrc:/res/expand.svg"
        onRequestMinimize: banner.requestMinimize()
        onRequestClose: banner.requestClose()
    }
}
