import QtQuick 2.12
import "qrc:/qml" as OrvanQml

// A bitmap: from the "bitmaps" provider when its background is made transparent, else the
// file itself.
OrvanQml.Rectangle {
    id: root

    // Each path segment is percent-encoded, so '#', '?' and '%' in a name stay part of it.
    function encodedPath(path) {
        return path.split("/").map(encodeURIComponent).join("/")
    }

    readonly property string source: {
        var properties = obj.imageProperties
        if (!properties)
            return ""
        if (properties.hasTransparentBackground)
            return "image://bitmaps/" + encodedPath(properties.id)
        return "file:" + encodedPath(properties.imagePath)
    }

    Image {
        objectName: "image"
        anchors.fill: parent
        asynchronous: true
        source: root.source
    }
}
