import QtQuick 2.12
import "qrc:/qml" as OrvanQml

// Frames of obj.fileNames shown one after the other; with a finite obj.maxRepeatCount it
// ends on frame 0 after that many cycles, with -1 it cycles while running.
OrvanQml.Rectangle {
    id: root

    property int currentIndex: 0
    property int completedCycles: 0

    color: "transparent"
    border.width: 0

    function advance() {
        var endless = obj.maxRepeatCount === -1
        if (!endless && completedCycles >= obj.maxRepeatCount) {
            currentIndex = 0
            completedCycles = 0
            return
        }
        var next = currentIndex + 1
        if (next >= obj.fileNames.length) {
            next = 0
            if (!endless)
                completedCycles += 1
        }
        currentIndex = next
    }

    Connections {
        target: obj
        function onRunningChanged() {
            root.currentIndex = 0
            root.completedCycles = 0
        }
    }

    Timer {
        id: frameTimer
        objectName: "frameTimer"
        interval: Math.max(1, obj.interval)
        running: obj.running && !obj.animationSuspended
        repeat: obj.running && (obj.maxRepeatCount === -1
                                || (obj.maxRepeatCount !== 0 && root.completedCycles < obj.maxRepeatCount))
        onTriggered: root.advance()
    }

    Image {
        objectName: "frame"
        anchors.fill: parent
        source: root.currentIndex >= 0 && root.currentIndex < obj.fileNames.length
                ? obj.fileNames[root.currentIndex] : ""
    }
}
