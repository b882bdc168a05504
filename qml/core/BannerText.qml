import QtQuick 2.12
import "qrc:/qml" as OrvanQml

OrvanQml.BannerObject {
    id: item

    property string text

    Text {
        objectName: "text"
        textFormat: Text.PlainText
        anchors.left: parent.left
        anchors.leftMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        text: item.text
    }
}
