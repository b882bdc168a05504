import QtQuick 2.12
import QtQuick.Controls 2.12 as Controls

// A slider from obj.from to obj.to, placed and rotated like the rectangle; every move goes
// to obj.onValueChanged(value).
Controls.Slider {
    x: obj.x
    y: obj.y
    width: obj.width
    height: obj.height
    visible: obj.visible
    from: obj.from
    to: obj.to

    transform: Rotation {
        origin.x: obj.rotateCenterX
        origin.y: obj.rotateCenterY
        angle: obj.rotateAngle
    }

    onValueChanged: obj.onValueChanged(value)
}
