import QtQuick 2.12
import QtQuick.Controls 2.12 as Controls

// Pause or play, dock and close.
Row {
    id: buttons

    property string animationPauseText: "||"
    property string animationPlayText: ">"
    property url dockImage: "qrc:/res/minimize.svg"
    property url closeImage: "qrc:/res/close.svg"
    property bool showPauseButton: false
    property bool animate: true

    signal requestMinimize()
    signal requestClose()

    spacing: 6

    Controls.Button {
        id: pauseButton
        objectName: "pauseButton"
        height: buttons.height
        width: height
        text: buttons.animate ? buttons.animationPauseText : buttons.animationPlayText
        onClicked: buttons.animate = !buttons.animate
    }
    Controls.Button {
        objectName: "dockButton"
        height: buttons.height
        width: height
        icon.source: buttons.dockImage
        onClicked: buttons.requestMinimize()
    }
    Controls.Button {
        objectName: "closeButton"
        height: buttons.height
        width: height
        icon.source: buttons.closeImage
        onClicked: buttons.requestClose()
    }

    // The pause button stays hidden unless asked for.
    Component.onCompleted: pauseButton.visible = Qt.binding(function() { return buttons.showPauseButton })
}
