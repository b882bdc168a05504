import QtQuick 2.12
import "qrc:/qml" as OrvanQml

// The keys of the text keyboard, for any dialog that edits a text (the keyboard dialog, the
// login): three keySets of 33 characters (letters; digits and symbols; the accented Latin-1
// letters and the euro sign), Shift for one capital letter, Shift twice for caps lock.
// No key is smaller than minimumKeySize: when a keySet does not fit, it is shown a page at
// a time. At maxLength characters (0: no limit) the character keys stop typing.
Item {
    id: keys

    // The text edited: bound by the dialog, which takes each change from edited().
    property string text
    property int maxLength: 0
    // The smallest key, in pixels: the size of the smallest button an operator uses.
    property int minimumKeySize: 28
    // "letters", "symbols" or "accents".
    property string keySet: "letters"
    // 0: lower case, 1: the next letter upper case, 2: caps lock.
    property int shift: 0
    property int page: 0

    readonly property var keySets: ({
        "letters": ["q", "w", "e", "r", "t", "y", "u", "i", "o", "p", "-",
                    "a", "s", "d", "f", "g", "h", "j", "k", "l", "'", "@",
                    "z", "x", "c", "v", "b", "n", "m", ",", ".", "/", "_"],
        "symbols": ["1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "+",
                    "!", "\"", "#", "$", "%", "&", "(", ")", "*", "=", "?",
                    ";", ":", "<", ">", "[", "]", "\\", "{", "}", "|", "~"],
        "accents": ["à", "á", "â", "ã", "ä", "å", "æ", "ç", "è", "é", "ê",
                    "ë", "ì", "í", "î", "ï", "ð", "ñ", "ò", "ó", "ô", "õ",
                    "ö", "ø", "ù", "ú", "û", "ü", "ý", "þ", "ß", "ÿ", "€"]
    })
    readonly property bool full: maxLength > 0 && text.length >= maxLength
    readonly property int spacing: 3
    readonly property int columns: Math.max(3, Math.min(11, Math.floor((width + spacing) / (minimumKeySize + spacing))))
    readonly property int characterRows: Math.max(1, Math.min(3, Math.floor((height + spacing) / (minimumKeySize + spacing)) - 1))
    readonly property int perPage: columns * characterRows
    readonly property var characters: keySets[keySet]
    readonly property int pageCount: Math.ceil(characters.length / perPage)
    readonly property real keyWidth: (width - spacing * (columns - 1)) / columns
    readonly property real keyHeight: (height - spacing * characterRows) / (characterRows + 1)

    signal edited(string text)
    signal accepted()

    // The character as the key types it now.
    function shifted(character) {
        if (shift === 0 || keySet === "symbols")
            return character
        var upper = character.toUpperCase()
        return upper.length === 1 ? upper : character
    }
    // Types a character (from a key or a physical keyboard), unless the text is full.
    function type(character) {
        if (!full)
            edited(text + character)
    }
    function press(character) {
        type(shifted(character))
        if (shift === 1)
            shift = 0
    }
    function selectLayer(name) {
        keySet = keySet === name ? "letters" : name
        page = 0
    }

    Grid {
        columns: keys.columns
        spacing: keys.spacing

        Repeater {
            model: keys.characters.slice(keys.page * keys.perPage, (keys.page + 1) * keys.perPage)
            OrvanQml.ScaleTextButton {
                objectName: "key " + modelData
                width: keys.keyWidth
                height: keys.keyHeight
                text: keys.shifted(modelData)
                enabled: !keys.full
                onActivated: keys.press(modelData)
            }
        }
    }

    Row {
        id: bottomRow
        y: keys.height - keys.keyHeight
        height: keys.keyHeight
        spacing: keys.spacing

        readonly property real unit: keys.keyWidth

        OrvanQml.ScaleTextButton {
            objectName: "key Shift"
            width: bottomRow.unit * 1.5
            height: parent.height
            text: keys.shift === 2 ? qsTr("CAPS") : qsTr("Shift")
            highlighted: keys.shift > 0
            onActivated: keys.shift = (keys.shift + 1) % 3
        }
        OrvanQml.ScaleTextButton {
            objectName: "key Symbols"
            width: bottomRow.unit * 1.5
            height: parent.height
            text: keys.keySet === "symbols" ? "abc" : "?123"
            highlighted: keys.keySet === "symbols"
            onActivated: keys.selectLayer("symbols")
        }
        OrvanQml.ScaleTextButton {
            objectName: "key Accents"
            width: bottomRow.unit * 1.5
            height: parent.height
            text: keys.keySet === "accents" ? "abc" : "àé€"
            highlighted: keys.keySet === "accents"
            onActivated: keys.selectLayer("accents")
        }
        OrvanQml.ScaleTextButton {
            objectName: "key More"
            visible: keys.pageCount > 1
            width: bottomRow.unit
            height: parent.height
            text: (keys.page + 1) + "/" + keys.pageCount
            onActivated: keys.page = (keys.page + 1) % keys.pageCount
        }
        OrvanQml.ScaleTextButton {
            id: space
            objectName: "key Space"
            width: Math.max(bottomRow.unit, keys.width - bottomRow.unit * (keys.pageCount > 1 ? 9 : 8)
                            - keys.spacing * (keys.pageCount > 1 ? 6 : 5))
            height: parent.height
            text: qsTr("Space")
            enabled: !keys.full
            onActivated: keys.press(" ")
        }
        OrvanQml.ScaleTextButton {
            objectName: "key Backspace"
            width: bottomRow.unit * 1.5
            height: parent.height
            text: "⌫"
            onActivated: keys.edited(keys.text.substring(0, keys.text.length - 1))
        }
        OrvanQml.ScaleTextButton {
            objectName: "key Enter"
            width: bottomRow.unit * 2
            height: parent.height
            text: qsTr("Enter")
            onActivated: keys.accepted()
        }
    }
}
