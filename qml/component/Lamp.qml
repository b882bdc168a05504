import QtQuick 2.12
import "qrc:/qml" as OrvanQml

// A switch lamp: the image and text of its current state.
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
}
