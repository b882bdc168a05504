import QtQuick 2.12
import Orvan.Gui 1.0
import "qrc:/qml" as OrvanQml

// A rectangle, ellipse, line or polyline painted by the shape layer of its parent: this item
// keeps the object's geometry, visibility (blinking included) and rotation, and its touches.
PaintedShape {
    id: root

    object: obj
    z: obj.z
    // A value its device did not deliver is not shown as fresh.
    opacity: obj.tagCurrent ? 1 : 0.45

    transform: Rotation {
        origin.x: obj.rotateCenterX
        origin.y: obj.rotateCenterY
        angle: obj.rotateAngle
    }

    OrvanQml.BlinkTimer { target: root }

    OrvanQml.TouchArea {}
}
