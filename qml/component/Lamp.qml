import QtQuick 2.12
import "qrc:/qml" as OrvanQml

// A switch lamp: the image and text of its current state, and the progress of a hold delay.
OrvanQml.Rectangle {
    id: root

    Image {
        objectName: "stateImage"
        anchors.fill: parent
        source: obj.stateImageSource
        visible: source != ""
    }

    Text {
        objectName: "stateText"
        textFormat: Text.PlainText
        anchors.fill: parent
        text: obj.stateText
        color: obj.stateFontColor
        font.family: obj.stateFontFamily
        font.bold: obj.stateBold
        font.italic: obj.stateItalic
        font.underline: obj.stateUnderline
        font.pointSize: Math.max(1, obj.stateFontSize)
        fontSizeMode: Text.Fit
        minimumPointSize: 1
        horizontalAlignment: obj.stateHorizontalAlignment !== 0 ? obj.stateHorizontalAlignment : Text.AlignHCenter
        verticalAlignment: obj.stateVerticalAlignment !== 0 ? obj.stateVerticalAlignment : Text.AlignVCenter
        clip: true
    }

    // A hold delay that the lamp shows fills this bar along its bottom edge.
    Rectangle {
        objectName: "delayBar"
        y: root.height - height
        width: root.width * obj.delayProgress
        height: Math.max(3, root.height / 10)
        color: "#7b9dd3"
        visible: obj.delayProgress > 0
    }
}
