import QtQuick 2.12
import QtQuick.Window 2.12
import QtQuick.Layouts 1.12
import "qrc:/qml" as OrvanQml

// The numeric entry dialog. It opens with the tag's value, which the first digit, "." or
// "+/-" replaces; Clear empties the entry. A refused entry keeps it open with the reason.
// It lives while shown: hidden, it destroys itself.
Item {
    id: root

    readonly property QtObject entry: obj
    // The panel window's content item: the dialog is shown there, above everything else.
    readonly property Item overlay: Window.contentItem

    OrvanQml.EntryDialog {
        id: dialog
        objectName: "dialog"

        // The first key after opening replaces the value shown.
        property bool firstInput: true

        anchorItem: root
        hint: entry.limits !== "" ? qsTr("Range: %1").arg(entry.limits) : ""

        onOpening: firstInput = true
        onTyped: {
            if ((text >= "0" && text <= "9") || text === ".")
                press(text)
            else if (text === "-")
                press("+/-")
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
                firstInput = false
                value = ""
            } else if (key === "Close") {
                close()
            } else if (key === "Enter") {
                enter()
            }
        }

        GridLayout {
            anchors.fill: parent
            flow: GridLayout.TopToBottom
            rows: 4
            columns: 4
            rowSpacing: 5
            columnSpacing: 5

            Repeater {
                model: [
                    { key: "7", label: "7" }, { key: "4", label: "4" }, { key: "1", label: "1" },
                    { key: "0", label: "0" }, { key: "8", label: "8" }, { key: "5", label: "5" },
                    { key: "2", label: "2" }, { key: "+/-", label: "+/-" }, { key: "9", label: "9" },
                    { key: "6", label: "6" }, { key: "3", label: "3" }, { key: ".", label: "." },
                    { key: "Clear", label: qsTr("Clear") }, { key: "Close", label: qsTr("Cancel") }
                ]
                OrvanQml.ScaleTextButton {
                    objectName: "key " + modelData.key
                    text: modelData.label
                    onActivated: dialog.press(modelData.key)
                }
            }
            OrvanQml.ScaleTextButton {
                objectName: "key Enter"
                text: qsTr("Enter")
                Layout.rowSpan: 2
                onActivated: dialog.press("Enter")
            }
        }
    }
}
