import QtQuick 2.12
import "qrc:/qml" as OrvanQml

// Text inside an inner area inset by 4.5 % of each dimension, shrunk to fit.
OrvanQml.Rectangle {
    id: root

    property string text: obj.textContent
    readonly property int insetX: Math.floor(width * 0.09 / 2)
    readonly property int insetY: Math.floor(height * 0.09 / 2)

    clip: true

    Text {
        id: label
        objectName: "label"
        textFormat: Text.PlainText
        x: root.insetX
        y: root.insetY
        width: root.width - 2 * root.insetX
        height: root.height - 2 * root.insetY
        text: root.text
        color: obj.fontColor
        font.family: obj.fontFamily
        font.weight: obj.fontWeight
        font.italic: obj.italic
        font.underline: obj.underline
        font.pointSize: Math.max(1, obj.pointSize)
        fontSizeMode: Text.Fit
        minimumPointSize: 1
        horizontalAlignment: obj.horizontalAlignment
        verticalAlignment: obj.verticalAlignment
        clip: true
    }
}
