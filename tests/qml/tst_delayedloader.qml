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

        function test_group_waits_and_takes_its_members_in() {
            var page = GuiTest.create("page", scene, true)
            page.width = 300
            page.height = 200
            var group = GuiTest.create("group", GuiTest.item(page), true)
            group.x = 40
            group.y = 30
            group.width = 100
            group.height = 80
            var member = GuiTest.create("Rectangle", GuiTest.item(group), true)
            member.x = 10
            member.width = 20
            member.height = 20
            verify(GuiTest.content(group) === null)
            verify(GuiTest.content(member) === null)

            page.visible = true
            var groupContent = GuiTest.content(group)
            verify(groupContent !== null)
            // The member sits in the group's template, placed relative to the group.
            compare(GuiTest.item(member).parent, groupContent)
            var memberContent = GuiTest.content(member)
            verify(memberContent !== null)
            compare(memberContent.mapToItem(GuiTest.item(page), 0, 0).x, 50)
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
