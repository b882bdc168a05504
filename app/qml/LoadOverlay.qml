import QtQuick 2.12
import QtQuick.Controls 2.12

// Covers the window from its first frame until the start page shows: what loads, and how far.
Rectangle {
    id: overlay

    property alias value: bar.value
    readonly property int barHeight: 12
    readonly property color trackColor: "#3c444c"
    readonly property color fillColor: "#4fa3e0"
    readonly property color textColor: "#e8eaed"

    color: "#202428"

    // Input meant for the page waits until the page is there.
    MouseArea {
        anchors.fill: parent
    }

    Column {
        anchors.centerIn: parent
        width: parent.width * 0.6
        spacing: 12

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            color: overlay.textColor
            font.pixelSize: 20
            text: qsTr("Loading the project…")
        }
        ProgressBar {
            id: bar
            objectName: "loadProgress"
            width: parent.width
            from: 0
            to: 15
            background: Rectangle {
                implicitHeight: overlay.barHeight
                radius: overlay.barHeight / 2
                color: overlay.trackColor
            }
            contentItem: Item {
                implicitHeight: overlay.barHeight
                Rectangle {
                    objectName: "loadProgressFill"
                    width: Math.max(height, bar.visualPosition * parent.width)
                    height: parent.height
                    radius: height / 2
                    color: overlay.fillColor
                }
            }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            color: overlay.textColor
            font.pixelSize: 14
            text: Math.round(bar.position * 100) + " %"
        }
    }
}
