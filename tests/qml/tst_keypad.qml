import QtQuick 2.12
import QtTest 1.12

Item {
    id: scene
    width: 400
    height: 300

    TestCase {
        name: "Keypad"
        when: windowShown

        SignalSpy { id: submittedSpy; signalName: "submitted" }
        SignalSpy { id: activeSpy; signalName: "activeChanged" }

        function openKeypad(value, min, max) {
            var keypad = GuiTest.create("keypad", scene, false)
            keypad.width = 360
            keypad.height = 300
            keypad.header = "Level"
            keypad.subheader = "Tank 1"
            if (min !== undefined)
                GuiTest.setLimits(keypad, min, max)
            GuiTest.setTagValue(keypad, value)
            verify(GuiTest.item(keypad) === null)
            GuiTest.open(keypad)
            var dialog = findChild(GuiTest.item(keypad), "dialog")
            verify(dialog)
            tryCompare(dialog, "visible", true)
            return keypad
        }

        // Repeater-made keys are only visual children, so look through the item tree.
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

        function dialogOf(keypad) {
            return findChild(GuiTest.item(keypad), "dialog")
        }

        function press(keypad, keys) {
            var dialog = dialogOf(keypad)
            for (var i = 0; i < keys.length; ++i) {
                var key = findItem(dialog, "key " + keys[i])
                verify(key, "key " + keys[i])
                mouseClick(key)
            }
            return findItem(dialog, "valueTextBox").text
        }

        function test_layout() {
            var keypad = openKeypad(12, "0", "100")
            var dialog = dialogOf(keypad)
            compare([dialog.width, dialog.height], [360, 300])
            compare(findItem(dialog, "header").text, "Level")
            compare(findItem(dialog, "subheader").text, "Tank 1   Range: 0 to 100")
            var field = findItem(dialog, "valueTextBox")
            compare(field.text, "12")
            compare(field.horizontalAlignment, TextInput.AlignRight)
            // Filled column by column: 7 4 1 0 down the first column, Enter two rows high.
            var seven = findItem(dialog, "key 7")
            var four = findItem(dialog, "key 4")
            var eight = findItem(dialog, "key 8")
            compare(four.x, seven.x)
            verify(four.y > seven.y)
            verify(eight.x > seven.x)
            var enter = findItem(dialog, "key Enter")
            var close = findItem(dialog, "key Close")
            verify(enter.height > 1.5 * close.height)
            compare(close.text, "Cancel")
            GuiTest.close(keypad)
            GuiTest.remove(keypad)
        }

        function test_editing_data() {
            return [
                { tag: "first digit replaces the value", keys: ["5"], text: "5" },
                { tag: "+/- then negates", keys: ["5", "+/-"], text: "-5" },
                { tag: "Clear then a digit", keys: ["5", "+/-", "Clear", "7"], text: "7" },
                { tag: "point added once", keys: ["1", ".", ".", "5"], text: "1.5" },
                { tag: "digit after -0", keys: ["0", "+/-", "3"], text: "-3" },
                { tag: "+/- twice", keys: ["4", "+/-", "+/-"], text: "4" },
                { tag: "Clear empties", keys: ["Clear"], text: "" },
                { tag: "leading zeros are kept as typed", keys: ["0", "1", "0"], text: "10" },
                { tag: "the same key again and again", keys: ["1", "1", "1", "1"], text: "1111" }
            ]
        }

        function test_editing(data) {
            var keypad = openKeypad(12)
            compare(press(keypad, data.keys), data.text)
            GuiTest.close(keypad)
            GuiTest.remove(keypad)
        }

        function test_enter_submits_and_the_dialog_goes() {
            var keypad = openKeypad(12)
            submittedSpy.target = keypad
            submittedSpy.clear()
            var buzzes = Buzzer.count
            press(keypad, ["2", ".", "5", "Enter"])
            compare(submittedSpy.count, 1)
            compare(GuiTest.enteredText(keypad), "2.5")
            verify(Buzzer.count >= buzzes + 4)
            tryVerify(function() { return GuiTest.item(keypad) === null })
            verify(!keypad.visibility)
            GuiTest.remove(keypad)
        }

        function test_refused_entry_stays_open_with_its_reason_data() {
            return [
                { tag: "minus alone", keys: ["+/-", "Enter"], reason: "Enter a number" },
                { tag: "point alone", keys: [".", "Enter"], reason: "Enter a number" },
                { tag: "cleared", keys: ["Clear", "Enter"], reason: "Enter a value from 0 to 100" },
                { tag: "above the limit", keys: ["1", "5", "0", "Enter"], reason: "Enter a value from 0 to 100" }
            ]
        }

        function test_refused_entry_stays_open_with_its_reason(data) {
            var keypad = openKeypad(12, data.reason === "Enter a number" ? undefined : "0",
                                    data.reason === "Enter a number" ? undefined : "100")
            submittedSpy.target = keypad
            submittedSpy.clear()
            press(keypad, data.keys)
            compare(submittedSpy.count, 0)
            var dialog = dialogOf(keypad)
            verify(dialog.visible)
            compare(findItem(dialog, "subheader").text, data.reason)
            // The next key takes the refusal away; a good entry then goes through.
            press(keypad, ["Clear", "4", "2"])
            compare(findItem(dialog, "subheader").text.indexOf("Enter"), -1)
            press(keypad, ["Enter"])
            compare(submittedSpy.count, 1)
            compare(GuiTest.enteredText(keypad), "42")
            GuiTest.remove(keypad)
        }

        function test_physical_keys_type_too() {
            var keypad = openKeypad(12)
            keyClick(Qt.Key_7)
            keyClick(Qt.Key_Period)
            keyClick(Qt.Key_5)
            keyClick(Qt.Key_A)
            compare(findItem(dialogOf(keypad), "valueTextBox").text, "7.5")
            keyClick(Qt.Key_Backspace)
            compare(findItem(dialogOf(keypad), "valueTextBox").text, "7.")
            GuiTest.close(keypad)
            GuiTest.remove(keypad)
        }

        function test_kept_inside_the_window_data() {
            return [
                { tag: "where the page puts it", x: 10, y: 0, placed: [10, 0] },
                { tag: "past the right and bottom edges", x: 300, y: 250, placed: [400 - 240, 300 - 220] },
                { tag: "before the left edge", x: -50, y: -20, placed: [0, 0] }
            ]
        }

        function test_kept_inside_the_window(data) {
            var keypad = GuiTest.create("keypad", scene, false)
            keypad.width = 240
            keypad.height = 220
            keypad.x = data.x
            keypad.y = data.y
            GuiTest.open(keypad)
            var dialog = dialogOf(keypad)
            tryCompare(dialog, "visible", true)
            var origin = dialog.mapToItem(null, 0, 0)
            compare([origin.x, origin.y], data.placed)
            GuiTest.close(keypad)
            GuiTest.remove(keypad)
        }

        function test_close_reports_inactive_and_destroys() {
            var keypad = openKeypad(3)
            activeSpy.target = keypad
            activeSpy.clear()
            verify(keypad.visibility)
            press(keypad, ["Close"])
            tryVerify(function() { return GuiTest.item(keypad) === null })
            verify(activeSpy.count >= 1)
            compare(activeSpy.signalArguments[activeSpy.count - 1][0], false)
            verify(!keypad.visibility)
            // Opened again, it starts over from the tag value.
            GuiTest.open(keypad)
            tryCompare(dialogOf(keypad), "visible", true)
            compare(press(keypad, ["4"]), "4")
            GuiTest.close(keypad)
            GuiTest.remove(keypad)
        }
    }
}
