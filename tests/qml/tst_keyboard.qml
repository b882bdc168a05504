import QtQuick 2.12
import QtTest 1.12

Item {
    id: scene
    width: 400
    height: 300

    TestCase {
        name: "Keyboard"
        when: windowShown

        SignalSpy { id: submittedSpy; signalName: "submitted" }

        function findItem(parent, name) {
            var items = parent.contentItem !== undefined && parent.children === undefined
                    ? [parent.contentItem] : parent.children
            for (var i = 0; i < items.length; ++i) {
                if (items[i].objectName === name)
                    return items[i]
                var found = findItem(items[i], name)
                if (found)
                    return found
            }
            return null
        }

        function openKeyboard(value) {
            var keyboard = GuiTest.create("keyboard", scene, false)
            keyboard.width = 500
            keyboard.height = 220
            GuiTest.setTagValue(keyboard, value)
            GuiTest.open(keyboard)
            tryCompare(findChild(GuiTest.item(keyboard), "dialog"), "visible", true)
            return keyboard
        }

        function press(keyboard, keys) {
            var dialog = findChild(GuiTest.item(keyboard), "dialog")
            for (var i = 0; i < keys.length; ++i) {
                var key = findItem(dialog, "key " + keys[i])
                verify(key, "key " + keys[i])
                key.clicked()
            }
            return findItem(dialog, "valueTextBox").text
        }

        function test_editing_data() {
            return [
                { tag: "characters append, nothing replaced", keys: ["-", "a", "b"], text: "ab-ab" },
                { tag: "space and backspace", keys: ["Space", "x", "BS"], text: "ab " },
                { tag: "shift to symbols and back", keys: ["SFT", "Q", "SFT", "'"], text: "abQ'" },
                { tag: "quote and backslash typed as they are", keys: ["'", "\\", "SFT", "\""],
                  text: "ab'\\\"" },
                { tag: "clear empties", keys: ["Clear", "z"], text: "z" }
            ]
        }

        function test_editing(data) {
            var keyboard = openKeyboard("ab")
            compare(press(keyboard, data.keys), data.text)
            GuiTest.close(keyboard)
            GuiTest.remove(keyboard)
        }

        function test_key_pages() {
            var keyboard = openKeyboard("")
            var dialog = findChild(GuiTest.item(keyboard), "dialog")
            var keys = findItem(dialog, "keys")
            compare(keys.columns, 13)
            compare(keys.children.length, 50 + 1)
            verify(findItem(dialog, "key q"))
            verify(!findItem(dialog, "key Q"))
            verify(findItem(dialog, "key Enter").width > 1.5 * findItem(dialog, "key q").width)
            press(keyboard, ["SFT"])
            verify(findItem(dialog, "key Q"))
            verify(findItem(dialog, "key |"))
            verify(!findItem(dialog, "key q"))
            GuiTest.close(keyboard)
            GuiTest.remove(keyboard)
        }

        function test_enter_submits_cancel_does_not() {
            var keyboard = openKeyboard("")
            submittedSpy.target = keyboard
            submittedSpy.clear()
            press(keyboard, ["o", "k", "Enter"])
            compare(submittedSpy.count, 1)
            compare(GuiTest.enteredText(keyboard), "ok")
            tryVerify(function() { return GuiTest.item(keyboard) === null })

            GuiTest.open(keyboard)
            tryCompare(findChild(GuiTest.item(keyboard), "dialog"), "visible", true)
            press(keyboard, ["n", "Cancel"])
            tryVerify(function() { return GuiTest.item(keyboard) === null })
            compare(submittedSpy.count, 1)
            GuiTest.remove(keyboard)
        }
    }
}
