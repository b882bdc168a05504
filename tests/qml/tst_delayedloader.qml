import QtQuick 2.12
import QtTest 1.12

Item {
    id: scene
    width: 400
    height: 300

    TestCase {
        name: "DelayedLoader"
        when: windowShown

        function test_content_made_on_first_display_only() {
            var page = GuiTest.create("page", scene, true)
            page.width = 300
            page.height = 200
            var object = GuiTest.create("Rectangle", GuiTest.item(page), true)
            object.width = 30
            object.height = 20
            var loader = GuiTest.item(object)
            compare(String(loader.url), "qrc:/qml/Rectangle.qml")
            // The page is hidden until opened: nothing is made yet.
            verify(GuiTest.content(object) === null)

            page.visible = true
            var content = GuiTest.content(object)
            verify(content !== null)
            verify(content.parent === loader)
            compare(content.width, 30)
            object.width = 40
            compare(content.width, 40)

            page.visible = false
            page.visible = true
            verify(GuiTest.content(object) === content)
            compare(loader.children.length, 1)
            GuiTest.remove(page)
        }

        function test_hidden_object_waits_for_its_own_display() {
            var page = GuiTest.create("page", scene, true)
            var object = GuiTest.create("Text", GuiTest.item(page), true)
            object.visible = false
            page.visible = true
            verify(GuiTest.content(object) === null)
            object.visible = true
            verify(GuiTest.content(object) !== null)
            GuiTest.remove(page)
        }
    }
}
