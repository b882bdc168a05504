import QtQuick 2.12
import QtTest 1.12

Item {
    id: scene
    width: 800
    height: 400

    TestCase {
        name: "DataViews"
        when: windowShown

        // Repeater-made items are only visual children, so look through the item tree.
        function findItem(parent, name) {
            var items = parent.children
            for (var i = 0; i < items.length; ++i) {
                if (items[i].objectName === name)
                    return items[i]
                var found = findItem(items[i], name)
                if (found)
                    return found
            }
            return null
        }

        function makeTrend() {
            var trend = GuiTest.create("trendcontainer", scene, false)
            trend.width = 400
            trend.height = 240
            trend.displayRange = 600
            trend.showControls = true
            trend.showXAxisLabels = true
            trend.xGridLineCount = 3
            return trend
        }

        function test_controls_pause_and_return_to_live() {
            var trend = makeTrend()
            var start = 1700000000000
            for (var i = 0; i < 10; ++i)
                trend.sampleAt(start + i * 1000)
            var item = GuiTest.item(trend)
            var pause = findItem(item, "control0")
            verify(pause && pause.visible)
            verify(trend.live)
            mouseClick(pause)
            verify(!trend.live)
            // The view stays where it was stopped while samples come in.
            trend.sampleAt(start + 20000)
            compare(trend.viewEndTime, start + 9000)
            mouseClick(findItem(item, "control3"))
            verify(trend.live)
            compare(trend.viewEndTime, start + 20000)
            GuiTest.remove(trend)
        }

        function test_time_labels_follow_the_view() {
            var trend = makeTrend()
            var start = 1700000000000
            trend.sampleAt(start)
            var item = GuiTest.item(trend)
            var labels = []
            for (var i = 0; i < item.children.length; ++i) {
                if (item.children[i].objectName === "xLabel")
                    labels.push(item.children[i])
            }
            // Both ends and one label per grid line.
            compare(labels.length, 5)
            // Newest at the right edge, ten minutes back at the left.
            compare(labels[4].text, Qt.formatTime(new Date(start), "hh:mm:ss"))
            compare(labels[0].text, Qt.formatTime(new Date(start - 600000), "hh:mm:ss"))
            trend.inverted = true
            compare(labels[0].text, Qt.formatTime(new Date(start), "hh:mm:ss"))
            GuiTest.remove(trend)
        }

        function test_controls_row_hidden_without_tools() {
            var trend = makeTrend()
            trend.showControls = false
            var controls = findItem(GuiTest.item(trend), "controls")
            verify(controls)
            verify(!controls.visible)
            GuiTest.remove(trend)
        }
    }
}
