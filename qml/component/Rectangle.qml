import QtQuick 2.12

// Base of most object templates: geometry, colours, rotation, blinking, the active frame
// and touch forwarding to obj.
Rectangle {
    id: root

    // True during the hidden half of a blink period.
    property bool blinkPhase: false

    x: obj.x
    y: obj.y
    z: obj.z
    width: obj.width
    height: obj.height
    color: obj.backgroundColor
    border.color: obj.borderColor
    border.width: 1
    antialiasing: true
    visible: obj.visible && !blinkPhase
    // A value its device did not deliver is not shown as fresh.
    opacity: obj.tagCurrent ? 1 : 0.45

    transform: Rotation {
        origin.x: obj.rotateCenterX
        origin.y: obj.rotateCenterY
        angle: obj.rotateAngle
    }

    function buzz() {
        if (typeof Buzzer !== "undefined" && Buzzer)
            Buzzer.buzz()
    }

    Timer {
        id: blinkTimer
        objectName: "blinkTimer"
        interval: Math.max(1, obj.blinkPeriod)
        repeat: true
        running: obj.blink && !obj.blinkSuspended
        onTriggered: root.blinkPhase = !root.blinkPhase
        onRunningChanged: if (!running) root.blinkPhase = false
    }

    Rectangle {
        objectName: "activeFrame"
        anchors.fill: parent
        color: "transparent"
        border.width: 3
        border.color: "#7b9dd3"
        visible: obj.active
        z: 1000
    }

    MouseArea {
        objectName: "touchArea"
        anchors.fill: parent
        z: 1001

        function anyUsed() {
            return obj.isClickedUsed() || obj.isPressedUsed() || obj.isReleasedUsed()
        }

        onClicked: {
            mouse.accepted = obj.isClickedUsed()
            obj.clicked()
        }
        // A press is taken whenever any touch is used: a press let through would never
        // bring this area its release or click.
        onPressed: {
            mouse.accepted = anyUsed()
            if (!mouse.accepted)
                return
            if (obj.isPressedUsed())
                root.buzz()
            obj.press()
        }
        onPressAndHold: mouse.accepted = anyUsed()
        onReleased: {
            mouse.accepted = obj.isReleasedUsed()
            obj.release()
        }
        // A press taken from the area (the window lost focus, the page went away) ends as a
        // release, so a momentary write always returns to its release value.
        onCanceled: obj.release()
    }
}
