import QtQuick 2.12
import QtQuick.Controls 2.12 as Controls
import QtQuick.Layouts 1.12
import QtQuick.Window 2.12
import "qrc:/qml" as OrvanQml

// The text entry dialog with a letters and a symbols page. It lives while shown: hidden,
// it destroys itself.
Item {
    id: root

    Window {
        id: dialog
        objectName: "dialog"

        // The text of the value field.
        property string value: obj.currentValue
        property bool symbols: false

        readonly property var letterKeys: [
            "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=", "BS",
            "q", "w", "e", "r", "t", "y", "u", "i", "o", "p", "[", "]", "\\",
            "a", "s", "d", "f", "g", "h", "j", "k", "l", ";", "'", "Enter",
            "SFT", "z", "x", "c", "v", "b", "n", "m", ",", ".", "/", "Space"
        ]
        readonly property var symbolKeys: [
            "!", "@", "#", "$", "%", "^", "&", "*", "(", ")", "_", "+", "BS",
            "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "{", "}", "|",
            "A", "S", "D", "F", "G", "H", "J", "K", "L", ":", "\"", "Enter",
            "SFT", "Z", "X", "C", "V", "B", "N", "M", "<", ">", "?", "Space"
        ]

        title: "Input Dialog"
        flags: Qt.Dialog
        x: obj.x + 4
        y: obj.y + 20
        width: obj.width
        height: obj.height

        function open() {
            value = obj.currentValue
            symbols = false
            show()
            requestActivate()
        }

        function press(key) {
            if (key === "BS")
                value = value.substring(0, value.length - 1)
            else if (key === "SFT")
                symbols = !symbols
            else if (key === "Space")
                value += " "
            else if (key === "Enter") {
                obj.submit()
                close()
            } else if (key === "Clear")
                value = ""
            else if (key === "Cancel")
                close()
            else
                value += key
        }

        onActiveChanged: obj.activeChanged(active)
        onVisibleChanged: {
            obj.visibility = visible
            if (!visible) {
                obj.activeChanged(false)
                root.destroy()
            }
        }

        Item {
            id: content
            objectName: "childLocation"
            anchors.fill: parent
            anchors.margins: 5

            readonly property real row: height / 100

            Controls.Label {
                objectName: "header"
                width: parent.width
                height: 10 * content.row
                text: obj.header
                font.pixelSize: 72
                fontSizeMode: Text.Fit
                minimumPixelSize: 1
            }
            Controls.Label {
                objectName: "subheader"
                y: 10 * content.row
                width: parent.width
                height: 10 * content.row
                text: obj.subheader
                font.pixelSize: 72
                fontSizeMode: Text.Fit
                minimumPixelSize: 1
            }
            GridLayout {
                id: entryRow
                objectName: "entryRow"
                y: 20 * content.row
                width: parent.width
                height: 15 * content.row
                columns: 10
                columnSpacing: 3

                Controls.TextField {
                    objectName: "valueTextBox"
                    Layout.columnSpan: 6
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 6
                    text: dialog.value
                    readOnly: true
                    font.pixelSize: Math.max(1, entryRow.height * 0.6)
                }
                OrvanQml.ScaleTextButton {
                    objectName: "key Clear"
                    text: "Clear"
                    Layout.columnSpan: 2
                    Layout.preferredWidth: 2
                    onClicked: dialog.press("Clear")
                }
                OrvanQml.ScaleTextButton {
                    objectName: "key Cancel"
                    text: "Cancel"
                    Layout.columnSpan: 2
                    Layout.preferredWidth: 2
                    onClicked: dialog.press("Cancel")
                }
            }
            GridLayout {
                objectName: "keys"
                y: 37 * content.row
                width: parent.width
                height: 63 * content.row
                columns: 13
                rowSpacing: 3
                columnSpacing: 3

                Repeater {
                    model: dialog.symbols ? dialog.symbolKeys : dialog.letterKeys
                    OrvanQml.ScaleTextButton {
                        readonly property bool wide: modelData === "Enter" || modelData === "Space"
                        objectName: "key " + modelData
                        text: modelData
                        Layout.columnSpan: wide ? 2 : 1
                        Layout.preferredWidth: wide ? 2 : 1
                        onClicked: dialog.press(modelData)
                    }
                }
            }
        }
    }
}
