import QtQuick 2.12
import QtQuick.Window 2.12

// What the loader needs of the window: the two progress functions and an item "content".
Window {
    width: 800
    height: 480
    color: "black"

    function setProgressBarVisible(visible) { progress.visible = visible }
    function setProgressBar(value) { progress.width = width * value / 15 }

    Item {
        objectName: "content"
        anchors.fill: parent
    }
    Rectangle {
        id: progress
        visible: false
        height: 6
        color: "steelblue"
    }
}
