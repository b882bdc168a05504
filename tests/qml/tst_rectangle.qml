import QtQuick 2.12
import QtTest 1.12

Item {
    id: scene
    width: 400
    height: 300

    Rectangle {
        id: below
        anchors.fill: parent
        MouseArea {
            id: belowArea
            anchors.fill: parent
            property int presses: 0
            onPressed: presses += 1
        }
    }

TestCase {
    id: testCase
    name: "Rectangle"
    when: windowShown

    function makeRectangle() {
        var object = GuiTest.create("Rectangle", scene, false)
        object.x = 10
        object.y = 20
        object.width = 100
        object.height = 50
        object.backgroundColor = "#ff0000"
        return object
    }

    function test_geometry_and_colours() {
        var object = makeRectangle()
        var item = GuiTest.item(object)
        verify(item)
        compare(item.x, 10)
        compare(item.y, 20)
        compare(item.width, 100)
        compare(item.height, 50)
        compare(item.color, Qt.rgba(1, 0, 0, 1))
        GuiTest.remove(object)
    }

    function test_active_frame() {
        var object = makeRectangle()
        var frame = findChild(GuiTest.item(object), "activeFrame")
        verify(!frame.visible)
        object.setActive(true)
        verify(frame.visible)
        compare(frame.border.width, 3)
        compare(frame.border.color, "#7b9dd3")
        GuiTest.remove(object)
    }

    function test_blink_toggles_and_restores_visibility() {
        var object = makeRectangle()
        var item = GuiTest.item(object)
        object.blinkPeriod = 20
        object.blink = true
        tryVerify(function() { return !item.visible }, 500)
        tryVerify(function() { return item.visible }, 500)
        object.blinkSuspended = true
        verify(item.visible)
        object.blinkSuspended = false
        tryVerify(function() { return !item.visible }, 500)
        object.blink = false
        verify(item.visible)
        object.visible = false
        verify(!item.visible)
        GuiTest.remove(object)
    }

    SignalSpy { id: pressedSpy; signalName: "pressed" }
    SignalSpy { id: releasedSpy; signalName: "released" }

    function test_touch_passes_through_unused_object() {
        var object = makeRectangle()
        belowArea.presses = 0
        mousePress(scene, 50, 40)
        mouseRelease(scene, 50, 40)
        compare(belowArea.presses, 1)
        GuiTest.remove(object)
    }

    function test_touch_forwarded_and_buzzes_when_used() {
        var object = makeRectangle()
        pressedSpy.target = object
        releasedSpy.target = object
        pressedSpy.clear()
        releasedSpy.clear()
        // A connection from QML counts as a listener, as a control's connection does.
        var onPressed = function() {}
        var onReleased = function() {}
        object.pressed.connect(onPressed)
        object.released.connect(onReleased)
        verify(object.isPressedUsed())
        var buzzes = Buzzer.count
        belowArea.presses = 0
        mousePress(scene, 50, 40)
        mouseRelease(scene, 50, 40)
        compare(pressedSpy.count, 1)
        compare(releasedSpy.count, 1)
        compare(Buzzer.count, buzzes + 1)
        compare(belowArea.presses, 0)
        object.pressed.disconnect(onPressed)
        object.released.disconnect(onReleased)
        GuiTest.remove(object)
    }

    function test_release_only_object_still_gets_release() {
        var object = makeRectangle()
        releasedSpy.target = object
        releasedSpy.clear()
        var onReleased = function() {}
        object.released.connect(onReleased)
        var buzzes = Buzzer.count
        mousePress(scene, 50, 40)
        mouseRelease(scene, 50, 40)
        compare(releasedSpy.count, 1)
        compare(Buzzer.count, buzzes)
        object.released.disconnect(onReleased)
        GuiTest.remove(object)
    }
}
}
