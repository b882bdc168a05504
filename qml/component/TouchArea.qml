import QtQuick 2.12

// Touch forwarding to obj over the whole object. A touch is accepted only when someone
// listens to it, so that touches on passive objects reach the items below.
MouseArea {
    objectName: "touchArea"
    anchors.fill: parent
    z: 1001

    function anyUsed() {
        return obj.isClickedUsed() || obj.isPressedUsed() || obj.isReleasedUsed()
    }

    function buzz() {
        if (typeof Buzzer !== "undefined" && Buzzer)
            Buzzer.buzz()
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
            buzz()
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
