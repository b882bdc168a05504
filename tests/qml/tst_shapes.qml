import QtQuick 2.12
import QtQuick.Shapes 1.12
import QtTest 1.12

Item {
    id: scene
    width: 400
    height: 300

    TestCase {
        name: "Shapes"
        when: windowShown

        function place(type, x, y, width, height) {
            var object = GuiTest.create(type, scene, false)
            object.x = x
            object.y = y
            object.width = width
            object.height = height
            return object
        }

        function path(object) {
            return findChild(GuiTest.item(object), "path")
        }

        function test_ellipse_is_one_pixel_larger_on_every_side() {
            var object = place("ellipse", 10, 20, 30, 40)
            var item = GuiTest.item(object)
            compare([item.x, item.y, item.width, item.height], [9, 19, 32, 42])
            verify(findChild(item, "canvas"))
            GuiTest.remove(object)
        }

        function test_line_from_start_to_end() {
            var object = place("line", 0, 0, 100, 50)
            GuiTest.setLine(object, Qt.point(0, 50), Qt.point(100, 0))
            object.lineWidth = 3
            object.borderColor = "#123456"
            var shapePath = path(object)
            compare([shapePath.startX, shapePath.startY], [0, 50])
            compare([shapePath.pathElements[0].x, shapePath.pathElements[0].y], [100, 0])
            compare(shapePath.strokeWidth, 3)
            compare(shapePath.strokeColor, "#123456")
            // The points follow the object when it is resized.
            object.width = 200
            compare(shapePath.pathElements[0].x, 200)
            GuiTest.remove(object)
        }

        function test_polyline_segments_made_once_and_moved_in_place() {
            var object = place("polygon", 0, 0, 100, 100)
            object.backgroundColor = "#00ff00"
            GuiTest.setLine(object, Qt.point(0, 0), Qt.point(0, 0))
            GuiTest.setPoints(object, [Qt.point(100, 0), Qt.point(100, 100), Qt.point(0, 0)])
            var shapePath = path(object)
            compare(shapePath.pathElements.length, 3)
            var first = shapePath.pathElements[0]
            compare([first.x, first.y], [100, 0])
            compare(shapePath.fillColor, "#00ff00")
            compare(shapePath.fillRule, ShapePath.WindingFill)
            compare(findChild(GuiTest.item(object), "layerArea").layer.samples, 8)
            GuiTest.setPoints(object, [Qt.point(50, 10), Qt.point(100, 100), Qt.point(0, 0)])
            verify(shapePath.pathElements[0] === first)
            compare([first.x, first.y], [50, 10])
            GuiTest.setPoints(object, [Qt.point(50, 10), Qt.point(0, 0)])
            compare(shapePath.pathElements.length, 2)
            GuiTest.remove(object)
        }

        function test_arcs_data() {
            return [
                { tag: "open arc", type: "arc", elements: 1, filled: false },
                { tag: "closed arc", type: "closedarc", elements: 2, filled: true },
                { tag: "round arc", type: "roundarc", elements: 3, filled: true }
            ]
        }

        function test_arcs(data) {
            var object = place(data.type, 0, 0, 40, 30)
            object.startPoint = Qt.point(40, 0)
            object.endPoint = Qt.point(0, 30)
            object.radiusX = 40
            object.radiusY = 30
            object.backgroundColor = "#ff0000"
            if (data.type === "roundarc")
                object.connectingPoint = Qt.point(0, 0)
            var shapePath = path(object)
            compare([shapePath.startX, shapePath.startY], [40, 0])
            compare(shapePath.pathElements.length, data.elements)
            var arc = shapePath.pathElements[0]
            compare([arc.x, arc.y, arc.radiusX, arc.radiusY], [0, 30, 40, 30])
            if (data.filled) {
                compare(shapePath.fillColor, "#ff0000")
                var last = shapePath.pathElements[data.elements - 1]
                compare([last.x, last.y], [40, 0])
            } else {
                compare(shapePath.fillColor, Qt.rgba(0, 0, 0, 0))
            }
            if (data.type === "roundarc")
                compare([shapePath.pathElements[1].x, shapePath.pathElements[1].y], [0, 0])
            GuiTest.remove(object)
        }

        function test_rounded_rectangle_radius_clamp_data() {
            return [
                { tag: "20 high, radius y 15: corners use 10", width: 100, height: 20, rx: 5, ry: 15,
                  cornerX: 5, cornerY: 10 },
                { tag: "20 wide, radius x 25: corners use 10", width: 20, height: 100, rx: 25, ry: 5,
                  cornerX: 10, cornerY: 5 },
                { tag: "radii that fit stay", width: 100, height: 100, rx: 15, ry: 20,
                  cornerX: 15, cornerY: 20 }
            ]
        }

        function test_rounded_rectangle_radius_clamp(data) {
            var object = place("roundedrectangle", 0, 0, data.width, data.height)
            object.radiusX = data.rx
            object.radiusY = data.ry
            var item = GuiTest.item(object)
            compare(item.cornerRadiusX, data.cornerX)
            compare(item.cornerRadiusY, data.cornerY)
            compare(path(object).pathElements[1].radiusY, data.cornerY)
            GuiTest.remove(object)
        }

        function test_rounded_rectangle_recomputes_on_resize() {
            var object = place("roundedrectangle", 0, 0, 100, 100)
            object.radiusY = 15
            var item = GuiTest.item(object)
            compare(item.cornerRadiusY, 15)
            object.height = 20
            compare(item.cornerRadiusY, 10)
            GuiTest.remove(object)
        }
    }
}
