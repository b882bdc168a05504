import QtQuick 2.12
import QtQuick.Controls 2.12 as Controls
import QtQuick.Layouts 1.12
import QtQuick.Window 2.12
import "qrc:/qml" as OrvanQml

// The numeric entry dialog. It lives while shown: hidden, it destroys itself.
Item {
    id: root

    Window {
        id: dialog
        objectName: "dialog"

        // The text of the value field.
        property string value: obj.currentValue
        // The first digit, "." or "+/-" after showing replaces the initial value.
        property bool firstInput: true

        title: "Input Dialog"
        flags: Qt.Dialog
        x: obj.x + 4
        y: obj.y + 20
        width: obj.width
        height: obj.height

        function open() {
            firstInput = true
            value = obj.currentValue
            show()
            requestActivate()
        }

        function startInput() {
            if (firstInput) {
                value = ""
                firstInput = false
            }
        }

        function press(key) {
            if (key >= "0" && key <= "9" && key.length === 1) {
                startInput()
                if (value === "0")
                    value = key
                else if (value === "-0")
                    value = "-" + key
                else
                    value += key
            } else if (key === ".") {
                startInput()
                if (value.indexOf(".") < 0)
                    value += "."
            } else if (key === "+/-") {
                startInput()
                value = value.charAt(0) === "-" ? value.substring(1) : "-" + value
            } else if (key === "Clear") {
                value = "0"
            } else if (key === "Close") {
                close()
            } else if (key === "Enter") {
                obj.submit()
                close()
            }
        }

        onActiveChanged: obj.activeChanged(active)
        onVisibleChanged: {
            obj.visibility = visible
            if (!visible) {
                firstInput = true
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
                y: 0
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
            Controls.TextField {
                objectName: "valueTextBox"
                y: 20 * content.row
                width: parent.width
                height: 15 * content.row
                text: dialog.value
                readOnly: true
                horizontalAlignment: TextInput.AlignRight
                font.pixelSize: Math.max(1, height * 0.6)
            }
            GridLayout {
                objectName: "keys"
                y: 35 * content.row
                width: parent.width
                height: 65 * content.row
                flow: GridLayout.TopToBottom
                rows: 4
                columns: 4
                rowSpacing: 5
                columnSpacing: 5

                Repeater {
                    model: ["7", "4", "1", "0", "8", "5", "2", "+/-", "9", "6", "3", ".", "Clear", "Close"]
                    OrvanQml.ScaleTextButton {
                        objectName: "key " + modelData
                        text: modelData
                        onClicked: dialog.press(modelData)
                    }
                }
                OrvanQml.ScaleTextButton {
                    objectName: "key Enter"
                    text: "Enter"
                    Layout.rowSpan: 2
                    onClicked: dialog.press("Enter")
                }
            }
        }
    }
}
