import QtQuick 2.12
import QtQuick.Controls 2.12 as Controls
import QtQuick.Layouts 1.12

// A key of the entry dialogs: fills its layout cell, its text centred at 36 pixels and
// shrunk to fit; every click buzzes.
Controls.Button {
    id: button

    Layout.fillWidth: true
    Layout.fillHeight: true

    contentItem: Text {
        text: button.text
        font.pixelSize: 36
        fontSizeMode: Text.Fit
        minimumPixelSize: 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    onClicked: {
        if (typeof Buzzer !== "undefined" && Buzzer)
            Buzzer.buzz()
    }
}
