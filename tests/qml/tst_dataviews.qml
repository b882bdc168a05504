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

        function labelsOf(item, name) {
            var labels = []
            for (var i = 0; i < item.children.length; ++i) {
                if (item.children[i].objectName === name)
                    labels.push(item.children[i])
            }
            return labels
        }

        // On a narrow trend with many grid lines, every other label or fewer is shown, the newest
        // always, and no two shown labels touch.
        function test_time_labels_thinned_until_they_do_not_overlap() {
            var trend = makeTrend()
            trend.xGridLineCount = 14
            trend.sampleAt(1700000000000)
            var labels = labelsOf(GuiTest.item(trend), "xLabel")
            compare(labels.length, 16)
            var shown = labels.filter(function(label) { return label.visible })
            verify(shown.length < labels.length / 2 + 1, shown.length)
            verify(labels[15].visible)
            for (var i = 1; i < shown.length; ++i)
                verify(shown[i].x >= shown[i - 1].x + shown[i - 1].width + 2, "label " + i + " overlaps")
            GuiTest.remove(trend)
        }

        function luminance(color) {
            return 0.2126 * color.r + 0.7152 * color.g + 0.0722 * color.b
        }

        function test_labels_contrast_with_the_background_data() {
            return [
                { tag: "dark background", background: "#202020" },
                { tag: "light background", background: "#eef2f5" },
            ]
        }

        function test_labels_contrast_with_the_background(data) {
            var trend = makeTrend()
            trend.backgroundColor = data.background
            trend.showYAxisLabels = true
            trend.showLegend = true
            var item = GuiTest.item(trend)
            var labels = labelsOf(item, "xLabel").concat(labelsOf(item, "yLabel"))
            labels.push(findItem(item, "legendDate"))
            var background = luminance(trend.backgroundColor)
            for (var i = 0; i < labels.length; ++i)
                verify(Math.abs(luminance(labels[i].color) - background) > 0.6, labels[i].objectName + " " + labels[i].color)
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
