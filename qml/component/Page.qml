import QtQuick 2.12

// A page: a clipped rectangle in the page colour, scaled about its scale origin. Children
// put under it move into a placeholder that fills the page.
Rectangle {
    id: page

    x: obj.x
    y: obj.y
    z: obj.z
    width: obj.width
    height: obj.height
    color: obj.backgroundColor
    visible: obj.visible
    clip: true

    transform: Scale {
        origin.x: obj.scaleOriginX
        origin.y: obj.scaleOriginY
        xScale: obj.scaleX
        yScale: obj.scaleY
    }

    Item {
        id: placeholder
        objectName: "placeholder"
        anchors.fill: parent
    }

    onChildrenChanged: {
        var moving = []
        for (var i = 0; i < children.length; ++i) {
            if (children[i] !== placeholder)
                moving.push(children[i])
        }
        for (var j = 0; j < moving.length; ++j)
            moving[j].parent = placeholder
    }
}
