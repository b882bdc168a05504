import QtQuick 2.12
import QtTest 1.12

Item {
    id: scene
    width: 400
    height: 300

    QtObject {
        id: sliderObject
        property int x: 10
        property int y: 20
        property int width: 200
        property int height: 40
        property bool visible: true
        property real rotateCenterX: 0
        property real rotateCenterY: 0
        property real rotateAngle: 0
        property real from: 0
        property real to: 100
        property var values: []
        function onValueChanged(value) { values.push(value) }
    }

    TestCase {
        name: "Slider"
        when: windowShown

        function test_every_value_change_reaches_obj() {
            var slider = GuiTest.instantiate("Slider", sliderObject, scene)
            verify(slider)
            compare([slider.x, slider.y, slider.width, slider.height], [10, 20, 200, 40])
            compare([slider.from, slider.to], [0, 100])
            slider.value = 25
            slider.value = 75
            compare(sliderObject.values, [25, 75])
            GuiTest.remove(slider)
        }
    }
}
