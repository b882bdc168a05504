import QtQuick 2.12

// Stands in for an object of a delay-loaded page: the first time it is visible it makes the
// object's template at url as its child; later visibility changes make nothing more.
Item {
    id: loader

    property url url
    property Item content: null

    visible: obj.visible

    function load() {
        if (content !== null || !visible || url == "")
            return
        var component = Qt.createComponent(url)
        if (component.status !== Component.Ready) {
            console.warn("Cannot load " + url + ": " + component.errorString())
            return
        }
        content = component.createObject(loader)
    }

    onVisibleChanged: if (visible) load()
    Component.onCompleted: load()
}
