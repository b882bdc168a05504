import QtQuick 2.12
import QtTest 1.12

Item {
    id: scene
    width: 400
    height: 300

    TestCase {
        name: "Image"
        when: windowShown

        // Every picture comes from the provider, which holds only what passed the project
        // directory check; a file: URL would let Qt Quick open any path itself.
        function test_source_rule_data() {
            return [
                { tag: "no image properties", properties: false, source: "" },
                { tag: "transparent background from the provider", properties: true, transparent: true,
                  source: "image://bitmaps/7" },
                { tag: "opaque bitmap from the provider too", properties: true, transparent: false,
                  source: "image://bitmaps/img/Main/Logo_7.bmp" },
                { tag: "no picture loaded (refused or missing): no source", properties: true,
                  transparent: false, missing: true, source: "" },
                { tag: "a name with # ? % and a blank stays one path", properties: true, transparent: false,
                  id: "img/Alarm View/Pump#2?%_7.bmp",
                  source: "image://bitmaps/img/Alarm%20View/Pump%232%3F%25_7.bmp" }
            ]
        }

        function test_source_rule(data) {
            var object = GuiTest.create("Image", scene, false)
            object.width = 20
            object.height = 20
            if (data.properties && data.transparent) {
                object.imageProperties = GuiTest.loadedImageProperties(
                            "7", GuiTest.writeBitmap("seven.bmp", "#ffffff", "#000000"), "#ffffff", object)
            } else if (data.properties) {
                var path = data.missing ? "/no/such/project/Logo_7.bmp"
                                        : GuiTest.writeBitmap("opaque.bmp", "#ffffff", "#000000")
                var properties = GuiTest.imageProperties(data.id || "img/Main/Logo_7.bmp", path, false, object)
                GuiTest.loadPicture(properties)
                object.imageProperties = properties
            }
            var image = findChild(GuiTest.item(object), "image")
            compare(GuiTest.item(object).source, data.source)
            verify(image.asynchronous)
            compare(image.width, 20)
            GuiTest.remove(object)
        }

        function test_transparent_bitmap_comes_from_the_provider() {
            var path = GuiTest.writeBitmap("logo.bmp", "#ff00ff", "#00ff00")
            var object = GuiTest.create("Image", scene, false)
            object.width = 20
            object.height = 20
            object.imageProperties = GuiTest.loadedImageProperties("img/Main/Logo_7.bmp", path, "#ff00ff", object)
            var image = findChild(GuiTest.item(object), "image")
            compare(GuiTest.item(object).source, "image://bitmaps/img/Main/Logo_7.bmp")
            tryCompare(image, "status", Image.Ready)
            compare(image.sourceSize, Qt.size(20, 20))
            GuiTest.remove(object)
        }

        // Object names become image names: the provider still finds one with '#', '%' or a blank.
        function test_provider_image_with_url_characters_in_its_name() {
            var path = GuiTest.writeBitmap("odd.bmp", "#ff00ff", "#00ff00")
            var object = GuiTest.create("Image", scene, false)
            object.width = 20
            object.height = 20
            object.imageProperties = GuiTest.loadedImageProperties("img/Alarm View/Pump#2 100%_3.bmp", path,
                                                                  "#ff00ff", object)
            var image = findChild(GuiTest.item(object), "image")
            tryCompare(image, "status", Image.Ready)
            GuiTest.remove(object)
        }
    }
}
