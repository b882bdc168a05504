import QtQuick 2.12
import QtTest 1.12

Item {
    id: scene
    width: 400
    height: 300

    TestCase {
        name: "TextInput"
        when: windowShown

        SignalSpy { id: enteredSpy; signalName: "textEntered" }

        function test_text_input_enters_typed_text() {
            var input = GuiTest.create("textinput", scene, false)
            input.width = 100
            input.height = 30
            GuiTest.setTagValue(input, "12")
            var field = findChild(GuiTest.item(input), "field")
            compare(field.text, "12")
            enteredSpy.target = input
            enteredSpy.clear()
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_4)
            keyClick(Qt.Key_2)
            keyClick(Qt.Key_Return)
            compare(enteredSpy.count, 1)
            compare(enteredSpy.signalArguments[0][0], "42")
            compare(field.text, "42")
            GuiTest.remove(input)
        }
    }
}
