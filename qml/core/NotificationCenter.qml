import QtQuick 2.12
import "qrc:/qml" as OrvanQml

// Error notifications: hidden, a banner, or a window, driven by the model and the buttons.
Item {
    id: center

    enum NotificationState { Hidden, Banner, Window }

    // Rows with the roles "url" (the banner item to load) and "properties" (its properties).
    property var errorModel: ListModel {}
    property int notificationState: NotificationCenter.NotificationState.Hidden

    function show() {
        notificationState = NotificationCenter.NotificationState.Banner
    }

    function modelCount() {
        if (!errorModel)
            return 0
        return errorModel.count !== undefined ? errorModel.count : errorModel.rowCount()
    }

    Connections {
        target: center.errorModel
        function onRowsInserted() {
            if (center.notificationState === NotificationCenter.NotificationState.Hidden)
                center.notificationState = NotificationCenter.NotificationState.Banner
        }
        function onRowsRemoved() {
            if (center.modelCount() === 0
                    && center.notificationState === NotificationCenter.NotificationState.Banner)
                center.notificationState = NotificationCenter.NotificationState.Hidden
        }
    }

    OrvanQml.NotificationBanner {
        id: banner
        objectName: "banner"
        anchors.fill: parent
        errorModel: center.errorModel
        visible: center.notificationState === NotificationCenter.NotificationState.Banner
        onRequestMinimize: center.notificationState = NotificationCenter.NotificationState.Window
        onRequestClose: center.notificationState = NotificationCenter.NotificationState.Hidden
    }

    OrvanQml.NotificationPopupHandler {
        id: window
        objectName: "window"
        errorModel: center.errorModel
        visible: center.notificationState === NotificationCenter.NotificationState.Window
        onRequestMinimize: center.notificationState = NotificationCenter.NotificationState.Banner
        onRequestClose: center.notificationState = NotificationCenter.NotificationState.Hidden
    }
}
