import QtQuick 2.12
import QtQuick.Controls 2.12 as Controls
import "qrc:/qml" as OrvanQml

// A popup page: a non-modal dialog at (x + 4, y + 20) whose content is a page
// ("childLocation") that receives the popup's objects.
Item {
    id: root

    Controls.Dialog {
        id: dialog
        objectName: "dialog"
        x: obj.x + 4
        y: obj.y + 20
        z: obj.z
        width: obj.width
        height: obj.height
        modal: false
        closePolicy: Controls.Popup.NoAutoClose
        padding: 0
        visible: obj.visible

        contentItem: OrvanQml.Page {
            objectName: "childLocation"
            x: 0
            y: 0
            z: 0
            visible: true
            transform: []
        }
    }
}
