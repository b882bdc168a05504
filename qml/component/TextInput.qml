import QtQuick 2.12
import "qrc:/qml" as OrvanQml

// A data input field: the tag's value, typed over and entered with Return. A tap selects the
// whole text, so what is typed replaces it.
OrvanQml.Rectangle {
    id: root

    readonly property int insetX: Math.floor(width * 0.09 / 2)

    border.width: obj.enableBorder ? 1 : 0
    clip: true

    TextInput {
        id: field
        objectName: "field"
        x: root.insetX
        width: root.width - 2 * root.insetX
        height: root.height
        text: obj.text
        echoMode: obj.isPasswordField ? TextInput.Password : TextInput.Normal
        color: obj.fontColor
        font.family: obj.fontFamily
        font.weight: obj.fontWeight
        font.italic: obj.italic
        font.underline: obj.underline
        font.pointSize: Math.max(1, obj.pointSize)
        horizontalAlignment: obj.horizontalAlignment
        verticalAlignment: obj.verticalAlignment
        inputMethodHints: obj.dataType === "number" || obj.dataType === "bool" ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
        onAccepted: {
            if (!obj.enter(text))
                text = Qt.binding(function() { return obj.text })
        }
    }
    MouseArea {
        objectName: "fieldTouch"
        anchors.fill: field
        onPressed: {
            field.forceActiveFocus()
            field.selectAll()
        }
    }
}
