import QtQuick 2.12
import "qrc:/qml" as OrvanQml

// The current date and time in obj.displayFormat, refreshed every 100 ms while visible.
OrvanQml.Text {
    id: root

    property date now: new Date()

    text: Qt.formatDateTime(now, obj.displayFormat)

    Timer {
        objectName: "refreshTimer"
        interval: 100
        repeat: true
        running: root.visible
        triggeredOnStart: true
        onTriggered: root.now = new Date()
    }
}
