import QtQuick 2.12
import QtQuick.Controls 2.12 as Controls

// The frame of the keypad and the keyboard: an item above everything else in the panel
// window, at the dialog's page position (obj.x, obj.y in the coordinates of anchorItem) and
// moved as little as needed to stay inside the window. It shows the header, the subheader or
// the reason an entry was refused, and the entry; the keys go below. Hidden until open().
FocusScope {
    id: dialog

    // The template's root item, which lies at the page's origin; its overlay property names
    // the item the dialog is shown in.
    property Item anchorItem
    // The entry being typed.
    property string value
    // Shown beside the subheader while nothing is refused (the keypad's limits).
    property string hint
    // The text shown in the entry field (a count may follow it).
    property string shownValue: value
    readonly property int margin: 5
    readonly property real rowHeight: (height - 2 * margin) / 100
    // Where the keys go, below the entry field.
    readonly property alias keyArea: keyArea
    default property alias keys: keyArea.data
    // The entry row, for a dialog that puts keys beside the field.
    readonly property alias entryRow: entryRow

    // A character typed on a physical keyboard.
    signal typed(string text)
    signal opening()

    function open() {
        value = obj.currentValue
        opening()
        place()
        visible = true
        forceActiveFocus()
    }
    function close() { visible = false }
    function enter() {
        if (obj.submit())
            close()
    }
    function erase() { value = value.substring(0, value.length - 1) }
    function place() {
        if (!parent || !anchorItem)
            return
        var origin = anchorItem.mapToItem(parent, obj.x, obj.y)
        x = Math.max(0, Math.min(origin.x, parent.width - width))
        y = Math.max(0, Math.min(origin.y, parent.height - height))
    }

    parent: anchorItem && anchorItem.overlay ? anchorItem.overlay : anchorItem
    z: 1000
    visible: false
    width: obj.width
    height: obj.height

    onValueChanged: obj.clearRefusal()
    onVisibleChanged: {
        obj.visibility = visible
        obj.activeChanged(visible)
        if (!visible)
            anchorItem.destroy()
    }

    Connections {
        target: dialog.parent
        function onWidthChanged() { dialog.place() }
        function onHeightChanged() { dialog.place() }
    }

    Keys.onPressed: {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
            dialog.enter()
        else if (event.key === Qt.Key_Escape)
            dialog.close()
        else if (event.key === Qt.Key_Backspace)
            dialog.erase()
        else if (event.text.length > 0 && event.text >= " ")
            dialog.typed(event.text)
        else
            return
        event.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        color: "#e4e6e8"
        border.color: "#505860"
        border.width: 1
        // Presses on the dialog's background stay with the dialog.
        MouseArea { anchors.fill: parent }
    }

    Item {
        id: content
        objectName: "childLocation"
        anchors.fill: parent
        anchors.margins: dialog.margin

        Controls.Label {
            objectName: "header"
            width: parent.width
            height: 10 * dialog.rowHeight
            textFormat: Text.PlainText
            text: obj.header
            font.pixelSize: 72
            fontSizeMode: Text.Fit
            minimumPixelSize: 1
        }
        Controls.Label {
            objectName: "subheader"
            y: 10 * dialog.rowHeight
            width: parent.width
            height: 10 * dialog.rowHeight
            textFormat: Text.PlainText
            text: obj.refusal !== "" ? obj.refusal
                                     : obj.subheader + (obj.subheader !== "" && dialog.hint !== "" ? "   " : "") + dialog.hint
            color: obj.refusal !== "" ? "#b00020" : "#202428"
            font.bold: obj.refusal !== ""
            font.pixelSize: 72
            fontSizeMode: Text.Fit
            minimumPixelSize: 1
        }
        Row {
            id: entryRow
            y: 20 * dialog.rowHeight
            width: parent.width
            height: 15 * dialog.rowHeight
            spacing: 3

            Controls.TextField {
                objectName: "valueTextBox"
                width: entryRow.width - entryRow.spacing * (entryRow.children.length - 1)
                       - entryRow.widthOfOthers()
                height: entryRow.height
                text: dialog.shownValue
                readOnly: true
                activeFocusOnPress: false
                topPadding: 0
                bottomPadding: 0
                horizontalAlignment: TextInput.AlignRight
                verticalAlignment: TextInput.AlignVCenter
                font.pixelSize: Math.max(1, height * 0.6)
            }
            function widthOfOthers() {
                var total = 0
                for (var i = 1; i < children.length; ++i)
                    total += children[i].width
                return total
            }
        }
        Item {
            id: keyArea
            objectName: "keys"
            y: 37 * dialog.rowHeight
            width: parent.width
            height: 63 * dialog.rowHeight
        }
    }
}
