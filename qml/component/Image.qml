import QtQuick 2.12
import "qrc:/qml" as OrvanQml

// A bitmap, always from the "bitmaps" provider: it serves only pictures that passed the
// project directory check, and none for a refused path (an empty source).
OrvanQml.Rectangle {
    id: root

    readonly property string source: obj.imageProperties ? obj.imageProperties.sourceUrl : ""

    Image {
        objectName: "image"
        anchors.fill: parent
        asynchronous: true
        source: root.source
    }
}
