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

    // Square buttons as tall as the row, narrowed so that the shown ones fit its width.
    readonly property int shownButtons: showPauseButton ? 3 : 2
    readonly property real buttonSize: width > 0
        ? Math.min(height, (width - spacing * (shownButtons - 1)) / shownButtons) : height

    Controls.Button {
        id: pauseButton
        objectName: "pauseButton"
        height: buttons.buttonSize
        width: height
        y: (buttons.height - height) / 2
        text: buttons.animate ? buttons.animationPauseText : buttons.animationPlayText
        onClicked: buttons.animate = !buttons.animate
    }
    Controls.Button {
        objectName: "dockButton"
        height: buttons.buttonSize
        width: height
        y: (buttons.height - height) / 2
        icon.source: buttons.dockImage
        onClicked: buttons.requestMinimize()
    }
    Controls.Button {
        objectName: "closeButton"
        height: buttons.buttonSize
        width: height
        y: (buttons.height - height) / 2
        icon.source: buttons.closeImage
        onClicked: buttons.requestClose()
    }

    // The pause button stays hidden unless asked for.
    Component.onCompleted: pauseButton.visible = Qt.binding(function() { return buttons.showPauseButton })
}
