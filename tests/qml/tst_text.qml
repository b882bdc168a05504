import QtQuick 2.12
import QtTest 1.12

Item {
    id: scene
    width: 400
    height: 300

    TestCase {
        name: "Text"
        when: windowShown

        function makeText(type, width, height) {
            var object = GuiTest.create(type, scene, false)
            object.width = width
            object.height = height
            return object
        }

        function test_inset_is_truncated_share_of_each_side() {
            var object = makeText("Text", 211, 57)
            var label = findChild(GuiTest.item(object), "label")
            // 211 * 0.045 = 9.495 and 57 * 0.045 = 2.565, truncated.
            compare(label.x, 9)
            compare(label.y, 2)
            compare(label.width, 211 - 18)
            compare(label.height, 57 - 4)
            verify(GuiTest.item(object).clip)
            GuiTest.remove(object)
        }

        function test_markup_from_a_tag_is_shown_as_text_data() {
            return [
                { tag: "bold", text: "<b>W</b>" },
                { tag: "a local picture", text: "<img src=\"file:///usr/share/pixmaps/debian-logo.png\" width=\"300\">" }
            ]
        }

        function test_markup_from_a_tag_is_shown_as_text(data) {
            var shown = makeText("Text", 390, 40)
            var plain = makeText("Text", 390, 40)
            shown.pointSize = 8
            plain.pointSize = 8
            shown.textContent = data.text
            plain.textContent = "W"
            var label = findChild(GuiTest.item(shown), "label")
            compare(label.text, data.text)
            // Every character of the markup is drawn: far wider than one letter, and one line.
            verify(label.contentWidth > 5 * findChild(GuiTest.item(plain), "label").contentWidth)
            compare(label.lineCount, 1)
            GuiTest.remove(shown)
            GuiTest.remove(plain)
        }

        function test_font_alignment_and_fit() {
            var object = makeText("Text", 60, 20)
            object.textContent = "A long text that cannot fit at this size"
            object.fontFamily = "DejaVu Sans"
            object.pointSize = 40
            object.fontWeight = 75
            object.italic = true
            object.underline = true
            object.fontColor = "#00ff00"
            object.horizontalAlignment = Qt.AlignHCenter
            object.verticalAlignment = Qt.AlignBottom
            var label = findChild(GuiTest.item(object), "label")
            compare(label.text, "A long text that cannot fit at this size")
            compare(label.font.family, "DejaVu Sans")
            compare(label.font.weight, 75)
            verify(label.font.italic)
            verify(label.font.underline)
            compare(label.color, "#00ff00")
            compare(label.horizontalAlignment, Text.AlignHCenter)
            compare(label.verticalAlignment, Text.AlignBottom)
            compare(label.fontSizeMode, Text.Fit)
            compare(label.minimumPointSize, 1)
            verify(label.contentWidth <= label.width + 1)
            GuiTest.remove(object)
        }

        function test_datetime_shows_now_and_refreshes() {
            var object = makeText("datetime", 200, 30)
            object.displayFormat = "yy/MM/dd hh:mm:ss"
            var label = findChild(GuiTest.item(object), "label")
            var shown = GuiTest.item(object).now
            verify(Math.abs(new Date().getTime() - shown.getTime()) < 2000)
            compare(label.text, Qt.formatDateTime(shown, "yy/MM/dd hh:mm:ss"))
            var timer = findChild(GuiTest.item(object), "refreshTimer")
            compare(timer.interval, 100)
            verify(timer.running)
            object.displayFormat = "zzz"
            var first = label.text
            tryVerify(function() { return label.text !== first }, 1000)
            object.visible = false
            verify(!timer.running)
            GuiTest.remove(object)
        }
    }
}
