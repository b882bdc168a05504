import QtQuick 2.12

// Turns the blink phase of target (true during the hidden half of a period) while the
// object blinks, and clears it when the blinking stops.
Timer {
    property QtObject target

    objectName: "blinkTimer"
    interval: Math.max(1, obj.blinkPeriod)
    repeat: true
    running: obj.blink && !obj.blinkSuspended
    onTriggered: target.blinkPhase = !target.blinkPhase
    onRunningChanged: if (!running) target.blinkPhase = false
}
