import QtQuick 2.12
import QtTest 1.12

Item {
    id: scene
    width: 400
    height: 300

    TestCase {
        name: "Page"
        when: windowShown

        function makePage(type) {
            var page = GuiTest.create(type, scene, true)
            page.x = 5
            page.y = 6
            page.width = 200
            page.height = 100
            page.backgroundColor = "#336699"
            return page
        }

        function test_page_is_a_clipped_scaled_rectangle_holding_children() {
            var page = makePage("page")
            var item = GuiTest.content(page)
            // Pages get their item at once, even when their objects are delay-loaded; the
            // items of their objects go straight into its placeholder.
            verify(item)
            verify(GuiTest.item(page) === findChild(item, "placeholder"))
            verify(!item.visible)
            page.visible = true
            verify(item.visible)
            verify(item.clip)
            compare(item.color, "#336699")
            compare([item.x, item.y, item.width, item.height], [5, 6, 200, 100])
            page.scaleX = 2
            page.scaleOriginX = 10
            compare(item.transform[0].xScale, 2)
            compare(item.transform[0].origin.x, 10)

            var child = GuiTest.create("Rectangle", GuiTest.item(page), false)
            var placeholder = findChild(item, "placeholder")
            verify(GuiTest.item(child).parent === placeholder)
            GuiTest.remove(page)
        }

        function test_popup_dialog_placed_below_title_and_holds_children() {
            var popup = makePage("popup")
            var root = GuiTest.content(popup)
            var dialog = findChild(root, "dialog")
            verify(dialog)
            verify(!dialog.modal)
            verify(!dialog.visible)
            var childLocation = GuiTest.item(popup)
            compare(childLocation.objectName, "childLocation")
            popup.visible = true
            tryCompare(dialog, "opened", true)
            compare([dialog.x, dialog.y, dialog.width, dialog.height], [9, 26, 200, 100])
            compare(childLocation.color, "#336699")
            var child = GuiTest.create("Text", childLocation, false)
            verify(GuiTest.item(child).parent === findChild(childLocation, "placeholder"))
            popup.visible = false
            tryCompare(dialog, "visible", false)
            GuiTest.remove(popup)
        }
    }
}
