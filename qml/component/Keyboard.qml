import QtQuick 2.12
import QtQuick.Window 2.12
import "qrc:/qml" as OrvanQml

// The text entry dialog: the entry, with its length against the tag's when the tag has
// one, Clear and Cancel, and the keyboard's keys. A physical keyboard types too. It lives
// while shown: hidden, it destroys itself.
Item {
    id: root

    readonly property QtObject entry: obj
    // The panel window's content item: the dialog is shown there, above everything else.
    readonly property Item overlay: Window.contentItem

    OrvanQml.EntryDialog {
        id: dialog
        objectName: "dialog"

        anchorItem: root
        onOpening: {
            keys.shift = 0
            keys.keySet = "letters"
            keys.page = 0
        }
        onTyped: keys.type(text)

        Row {
            parent: dialog.entryRow
            height: dialog.entryRow.height
            spacing: dialog.entryRow.spacing

            OrvanQml.ScaleTextButton {
                objectName: "key Clear"
                width: dialog.entryRow.height * 2.2
                height: parent.height
                text: qsTr("Clear")
                onActivated: dialog.value = ""
            }
            OrvanQml.ScaleTextButton {
                objectName: "key Cancel"
                width: dialog.entryRow.height * 2.2
                height: parent.height
                text: qsTr("Cancel")
                onActivated: dialog.close()
            }
        }

        shownValue: entry.maxLength > 0 ? value + "   " + value.length + "/" + entry.maxLength : value

        OrvanQml.KeyboardKeys {
            id: keys
            anchors.fill: parent
            maxLength: entry.maxLength
            text: dialog.value
            onEdited: dialog.value = text
            onAccepted: dialog.enter()
        }
    }
}
