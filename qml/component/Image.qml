import QtQuick 2.12
import "qrc:/qml" as OrvanQml

// A bitmap: from the "bitmaps" provider when its background is made transparent, else the
// file itself.
OrvanQml.Rectangle {
    id: root

    readonly property string source: {
        var properties = obj.imageProperties
        if (!properties)
            return ""
        if (properties.hasTransparentBackground)
            return "image://bitmaps/" + properties.id
        return "file:" + properties.imagePath
    }

    Image {
        objectName: "image"
        anchors.fill: parent
        asynchronous: true
        source: root.source
    }
}
