import QtQuick 2.12

// Who is logged in, always shown: the user and level, or "not logged in". A tap opens the
// login dialog.
Rectangle {
    id: indicator
    objectName: "userIndicator"

    // The security manager (userName, level).
    property var security: null
    readonly property string text: security && security.userName !== ""
                                   ? qsTr("%1 (level %2)").arg(security.userName).arg(security.level)
                                   : qsTr("not logged in")
    signal clicked()

    implicitWidth: label.implicitWidth + 16
    implicitHeight: 22
    radius: height / 2
    color: security && security.userName !== "" ? "#d0245c2e" : "#d0404448"
    border.color: "#c0ffffff"

    Text {
        id: label
        objectName: "userIndicatorText"
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: indicator.text
        color: "white"
        font.pixelSize: 13
    }
    MouseArea {
        anchors.fill: parent
        onClicked: indicator.clicked()
    }
}
