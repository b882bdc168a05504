import QtQuick 2.12
import QtTest 1.12

Item {
    id: scene
    width: 400
    height: 300

    TestCase {
        name: "Animation"
        when: windowShown

        property var frames: []

        function makeAnimation(frameCount, repeatCount) {
            var object = GuiTest.create("animation", scene, false)
            object.width = 40
            object.height = 40
            object.interval = 15
            object.maxRepeatCount = repeatCount
            for (var i = 0; i < frameCount; ++i) {
                var path = GuiTest.writeBitmap("a_" + i + ".bmp", "#ffffff", "#000000")
                GuiTest.addFrame(object, GuiTest.loadedImageProperties("img/a_" + i + ".bmp", path, "#ffffff", object))
            }
            var item = GuiTest.item(object)
            frames = []
            item.currentIndexChanged.connect(function() { frames.push(item.currentIndex) })
            return object
        }

        function test_finite_repeat_ends_on_first_frame() {
            var object = makeAnimation(3, 2)
            var item = GuiTest.item(object)
            var timer = findChild(item, "frameTimer")
            object.running = true
            tryVerify(function() { return !timer.running }, 2000)
            wait(100)
            compare(frames, [1, 2, 0, 1, 2, 0])
            compare(item.currentIndex, 0)
            GuiTest.remove(object)
        }

        function test_endless_repeat_cycles_while_running() {
            var object = makeAnimation(3, -1)
            object.running = true
            tryVerify(function() { return frames.length >= 9 }, 3000)
            compare(frames.slice(0, 9), [1, 2, 0, 1, 2, 0, 1, 2, 0])
            object.running = false
            var item = GuiTest.item(object)
            compare(item.currentIndex, 0)
            var count = frames.length
            wait(100)
            compare(frames.length, count)
            GuiTest.remove(object)
        }

        function test_zero_repeat_stays_on_first_frame() {
            var object = makeAnimation(3, 0)
            object.running = true
            wait(150)
            compare(GuiTest.item(object).currentIndex, 0)
            compare(frames.filter(function(f) { return f !== 0 }), [])
            GuiTest.remove(object)
        }

        function test_suspended_animation_holds_its_frame() {
            var object = makeAnimation(3, -1)
            object.running = true
            tryVerify(function() { return frames.length >= 1 }, 1000)
            object.animationSuspended = true
            var count = frames.length
            wait(100)
            compare(frames.length, count)
            GuiTest.remove(object)
        }

        function test_frame_sources() {
            var object = makeAnimation(2, -1)
            compare(object.fileNames, ["image://bitmaps/img/a_0.bmp", "image://bitmaps/img/a_1.bmp"])
            var frame = findChild(GuiTest.item(object), "frame")
            compare(String(frame.source), "image://bitmaps/img/a_0.bmp")
            tryCompare(frame, "status", Image.Ready)
            GuiTest.remove(object)
            var empty = makeAnimation(0, -1)
            compare(String(findChild(GuiTest.item(empty), "frame").source), "")
            GuiTest.remove(empty)
        }
    }
}
