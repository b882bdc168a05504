import QtQuick 2.12
import QtTest 1.12

Item {
    id: scene
    width: 700
    height: 400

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

        function openKeyboard(value, width, height) {
            var keyboard = GuiTest.create("keyboard", scene, false)
            keyboard.width = width || 500
            keyboard.height = height || 220
            GuiTest.setTagValue(keyboard, value)
            GuiTest.open(keyboard)
            var dialog = findChild(GuiTest.item(keyboard), "dialog")
            tryCompare(dialog, "visible", true)
            // Rows are laid out before the first frame; presses go where the keys are then.
            wait(20)
            return keyboard
        }

        function press(keyboard, keys) {
            var dialog = findChild(GuiTest.item(keyboard), "dialog")
            for (var i = 0; i < keys.length; ++i) {
                // A new key set is laid out by the next frame.
                wait(20)
                var key = findItem(dialog, "key " + keys[i])
                verify(key, "key " + keys[i])
                mouseClick(key)
            }
            return findItem(dialog, "valueTextBox").text
        }

        function test_editing_data() {
            return [
                { tag: "characters append, nothing replaced", keys: ["-", "a", "b"], text: "ab-ab" },
                { tag: "space and backspace", keys: ["Space", "x", "Backspace"], text: "ab " },
                { tag: "shift is for one letter", keys: ["Shift", "q", "w"], text: "abQw" },
                { tag: "shift twice locks capitals", keys: ["Shift", "Shift", "q", "w", "Shift", "e"], text: "abQWe" },
                { tag: "quote and backslash typed as they are", keys: ["'", "Symbols", "\\", "\""],
                  text: "ab'\\\"" },
                { tag: "accented letters and the euro sign", keys: ["Accents", "ä", "Shift", "é", "ß", "€"],
                  text: "abäÉß€" },
                { tag: "the same key again and again", keys: ["x", "x", "x", "x"], text: "abxxxx" },
                { tag: "clear empties", keys: ["Clear", "z"], text: "z" }
            ]
        }

        function test_editing(data) {
            var keyboard = openKeyboard("ab")
            compare(press(keyboard, data.keys), data.text)
            GuiTest.close(keyboard)
            GuiTest.remove(keyboard)
        }

        function test_every_character_reachable_and_no_key_too_small_data() {
            return [
                { tag: "largest", width: 660, height: 370, pages: 1 },
                { tag: "middle", width: 500, height: 220, pages: 1 },
                { tag: "smallest", width: 320, height: 160, pages: 2 }
            ]
        }

        function test_every_character_reachable_and_no_key_too_small(data) {
            var keyboard = openKeyboard("", data.width, data.height)
            var dialog = findChild(GuiTest.item(keyboard), "dialog")
            compare([dialog.width, dialog.height], [data.width, data.height])
            var keys = findItem(dialog, "keys").children[0]
            compare(keys.pageCount, data.pages)
            var q = findItem(dialog, "key q")
            verify(q.width >= keys.minimumKeySize && q.height >= keys.minimumKeySize,
                   "key " + q.width + " x " + q.height)
            var seen = ""
            for (var page = 0; page < keys.pageCount; ++page) {
                keys.page = page
                wait(20)
                seen += findItem(dialog, "key m") ? "m" : ""
                seen += findItem(dialog, "key _") ? "_" : ""
            }
            compare(seen.split("").sort().join(""), "_m")
            GuiTest.close(keyboard)
            GuiTest.remove(keyboard)
        }

        function test_physical_keyboard_types() {
            var keyboard = openKeyboard("ab")
            keyClick(Qt.Key_X)
            keyClick("Ü")
            keyClick(Qt.Key_Backspace)
            keyClick("Y")
            compare(findItem(findChild(GuiTest.item(keyboard), "dialog"), "valueTextBox").text, "abxY")
            submittedSpy.target = keyboard
            submittedSpy.clear()
            keyClick(Qt.Key_Return)
            compare(submittedSpy.count, 1)
            compare(GuiTest.enteredText(keyboard), "abxY")
            GuiTest.remove(keyboard)
        }

        function test_length_limit_stops_typing_and_shows_the_count() {
            var keyboard = GuiTest.create("keyboard", scene, false)
            keyboard.width = 500
            keyboard.height = 220
            keyboard.maxLength = 4
            GuiTest.setTagValue(keyboard, "ab")
            GuiTest.open(keyboard)
            var dialog = findChild(GuiTest.item(keyboard), "dialog")
            tryCompare(dialog, "visible", true)
            wait(20)
            compare(press(keyboard, ["c"]), "abc   3/4")
            compare(press(keyboard, ["d", "e"]), "abcd   4/4")
            keyClick(Qt.Key_F)
            compare(dialog.value, "abcd")
            verify(!findItem(dialog, "key e").enabled)
            compare(press(keyboard, ["Backspace"]), "abc   3/4")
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
            wait(20)
            press(keyboard, ["n", "Cancel"])
            tryVerify(function() { return GuiTest.item(keyboard) === null })
            compare(submittedSpy.count, 1)
            GuiTest.remove(keyboard)
        }
    }
}
