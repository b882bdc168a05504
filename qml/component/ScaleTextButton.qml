import QtQuick 2.12
import QtQuick.Controls 2.12 as Controls
import QtQuick.Layouts 1.12

// A key of the entry dialogs: fills its layout cell, its text centred and shrunk to fit.
// It acts on every press (activated), so quick presses of one key are never taken as a
// double click and lost; holding it does not repeat. Every press buzzes.
Controls.Button {
    id: button

    readonly property int largestPixelSize: 36

    signal activated()

    Layout.fillWidth: true
    Layout.fillHeight: true
    focusPolicy: Qt.NoFocus
    autoRepeat: false

    contentItem: Text {
        textFormat: Text.PlainText
        text: button.text
        font.pixelSize: button.largestPixelSize
        fontSizeMode: Text.Fit
        minimumPixelSize: 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    onPressed: {
        if (typeof Buzzer !== "undefined" && Buzzer)
            Buzzer.buzz()
        activated()
    }
}
