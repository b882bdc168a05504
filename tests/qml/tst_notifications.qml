import QtQuick 2.12
import QtTest 1.12
import "qrc:/qml" as OrvanQml

Item {
    id: scene
    width: 600
    height: 300

    ListModel { id: errors }

    OrvanQml.NotificationCenter {
        id: center
        width: 600
        height: 40
        errorModel: errors
    }

    Component {
        id: buttonsComponent
        OrvanQml.NotificationNavigationalButtons { height: 30; width: 100 }
    }

    Component {
        id: bannerTextComponent
        Item {
            width: 200
            height: 30
            property alias banner: text
            property int deletes: 0
            OrvanQml.BannerText {
                id: text
                text: "Tank low"
                autoDismiss: true
                dismissInterval: 20
                notification: QtObject { function requestDelete() { deletes += 1 } }
            }
        }
    }

    TestCase {
        name: "Notifications"
        when: windowShown

        readonly property int hidden: OrvanQml.NotificationCenter.NotificationState.Hidden
        readonly property int banner: OrvanQml.NotificationCenter.NotificationState.Banner
        readonly property int window: OrvanQml.NotificationCenter.NotificationState.Window

        function init() {
            errors.clear()
            center.notificationState = hidden
        }

        function addError(text) {
            errors.append({ "url": "qrc:/qml/BannerText.qml", "properties": { "text": text } })
        }

        function test_state_machine() {
            var bannerItem = findChild(center, "banner")
            var windowItem = findChild(center, "window")
            compare(center.notificationState, hidden)
            verify(!bannerItem.visible)
            verify(!windowItem.visible)

            addError("first")
            compare(center.notificationState, banner)
            verify(bannerItem.visible)
            verify(!windowItem.visible)

            bannerItem.requestMinimize()
            compare(center.notificationState, window)
            verify(!bannerItem.visible)
            verify(windowItem.visible)

            // A notification arriving while the window is shown leaves the state alone.
            addError("second")
            compare(center.notificationState, window)

            windowItem.requestMinimize()
            compare(center.notificationState, banner)
            errors.remove(0)
            compare(center.notificationState, banner)
            errors.remove(0)
            compare(center.notificationState, hidden)

            addError("third")
            bannerItem.requestClose()
            compare(center.notificationState, hidden)
            center.show()
            compare(center.notificationState, banner)
            bannerItem.requestMinimize()
            windowItem.requestClose()
            compare(center.notificationState, hidden)
        }

        function test_banner_loads_rows_and_returns_to_first() {
            var bannerItem = findChild(center, "banner")
            compare(bannerItem.color, "#ffffff")
            compare(bannerItem.border.color, "#e0e0e0")
            addError("first")
            addError("second")
            var list = findChild(bannerItem, "list")
            verify(!list.interactive)
            verify(list.clip)
            compare(list.anchors.leftMargin, 15)
            compare(list.count, 2)
            list.currentIndex = 1
            addError("third")
            compare(list.currentIndex, 0)
            tryVerify(function() { return list.currentItem && list.currentItem.item })
            compare(list.currentItem.item.text, "first")
            var buttons = findChild(bannerItem, "buttons")
            compare(buttons.width, 70)
            compare(String(buttons.dockImage), "qrc:/res/expand.svg")
        }

        function test_navigational_buttons() {
            var buttons = createTemporaryObject(buttonsComponent, scene)
            compare(buttons.spacing, 6)
            compare(String(buttons.dockImage), "qrc:/res/minimize.svg")
            compare(String(buttons.closeImage), "qrc:/res/close.svg")
            verify(buttons.animate)
            var pause = findChild(buttons, "pauseButton")
            verify(!pause.visible)
            compare(pause.text, "||")
            pause.clicked()
            verify(!buttons.animate)
            compare(pause.text, ">")
            var minimize = signalSpy.createObject(buttons, { target: buttons, signalName: "requestMinimize" })
            var close = signalSpy.createObject(buttons, { target: buttons, signalName: "requestClose" })
            findChild(buttons, "dockButton").clicked()
            findChild(buttons, "closeButton").clicked()
            compare(minimize.count, 1)
            compare(close.count, 1)
        }

        Component { id: signalSpy; SignalSpy {} }

        // The banner gives its buttons a box 70 wide and about 40 high: the shown buttons stay
        // square and all inside it.
        function test_navigational_buttons_fit_their_box_data() {
            return [ { tag: "dock and close", pause: false }, { tag: "with pause", pause: true } ]
        }
        function test_navigational_buttons_fit_their_box(data) {
            var buttons = createTemporaryObject(buttonsComponent, scene,
                                                { width: 70, height: 42, showPauseButton: data.pause })
            var close = findChild(buttons, "closeButton")
            waitForRendering(buttons)
            compare(close.width, close.height)
            verify(close.x + close.width <= buttons.width + 0.5)
            verify(close.y >= 0 && close.y + close.height <= buttons.height + 0.5)
        }

        function test_notification_window() {
            var windowItem = findChild(center, "window")
            compare(windowItem.height, 240)
            verify(windowItem.width <= 800)
            addError("Pump 1 tripped")
            center.notificationState = window
            tryCompare(windowItem, "visible", true)
            var list = findChild(windowItem, "list")
            compare(list.spacing, 6)
            compare(list.anchors.margins, 16)
            tryVerify(function() { return list.count === 1 })
            var buttons = findChild(windowItem, "buttons")
            compare([buttons.width, buttons.height], [70, 32])
            center.notificationState = hidden
        }

        // 80 % of the screen's width, at most 800, and 240 high, centred on the screen each time
        // it shows; the test's offscreen screen is 800 x 600.
        function test_notification_window_size_and_place() {
            var windowItem = findChild(center, "window")
            compare([windowItem.screen.width, windowItem.screen.height], [800, 600])
            addError("Pump 1 tripped")
            center.notificationState = window
            tryCompare(windowItem, "visible", true)
            compare([windowItem.x, windowItem.y, windowItem.width, windowItem.height], [80, 180, 640, 240])
            center.notificationState = hidden
            tryCompare(windowItem, "visible", false)
            windowItem.x = 0
            windowItem.y = 0
            center.notificationState = window
            tryCompare(windowItem, "visible", true)
            compare([windowItem.x, windowItem.y], [80, 180])
            center.notificationState = hidden
        }

        function test_banner_text_dismisses_itself() {
            var holder = createTemporaryObject(bannerTextComponent, scene)
            compare(findChild(holder.banner, "text").text, "Tank low")
            compare(findChild(holder.banner, "text").anchors.leftMargin, 5)
            verify(holder.banner.clip)
            tryCompare(holder, "deletes", 1)
        }
    }
}
