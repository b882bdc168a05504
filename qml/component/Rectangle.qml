import QtQuick 2.12
import "qrc:/qml" as OrvanQml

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

    OrvanQml.BlinkTimer { target: root }

    Rectangle {
        objectName: "activeFrame"
        anchors.fill: parent
        color: "transparent"
        border.width: 3
        border.color: "#7b9dd3"
        visible: obj.active
        z: 1000
    }

    OrvanQml.TouchArea {}
}
