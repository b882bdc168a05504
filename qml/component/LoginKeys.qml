import QtQuick 2.12
import QtQuick.Layouts 1.12
import "qrc:/qml" as OrvanQml

// The on-screen keys of the login dialog: a letters and a symbols page, as the text keyboard
// has them. Every key but the shift key is handed on through keyPressed.
GridLayout {
    id: keys

    signal keyPressed(string key)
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

    columns: 13
    rowSpacing: 3
    columnSpacing: 3

    Repeater {
        model: keys.symbols ? keys.symbolKeys : keys.letterKeys
        OrvanQml.ScaleTextButton {
            readonly property bool wide: modelData === "Enter" || modelData === "Space"
            objectName: "key " + modelData
            text: modelData
            Layout.columnSpan: wide ? 2 : 1
            Layout.preferredWidth: wide ? 2 : 1
            onActivated: {
                if (modelData === "SFT")
                    keys.symbols = !keys.symbols
                else
                    keys.keyPressed(modelData)
            }
        }
    }
}
