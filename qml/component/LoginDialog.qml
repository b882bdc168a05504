import QtQuick 2.12
import QtQuick.Controls 2.12 as Controls
import QtQuick.Layouts 1.12
import "qrc:/qml" as OrvanQml

// The panel's login: an item over the page (never a window of its own) with the project's user
// names to pick from and the on-screen keys for the password. The password is only held in
// the field while typed and is cleared after every attempt; nothing shows its text.
Item {
    id: dialog
    objectName: "loginDialog"

    // The security manager: userNames, userName, level, tryLogin, lockedSeconds, logout.
    property var security: null
    property string userName: ""
    property string message: ""
    readonly property bool loggedIn: security !== null && security.userName !== ""

    visible: false

    // Opens for a touch that was refused: says what it needs.
    function offer(level) {
        open(qsTr("This needs level %1. Log in?").arg(level))
    }

    function open(text) {
        message = text || ""
        password.text = ""
        keys.keySet = "letters"
        keys.shift = 0
        if (loggedIn)
            userName = security.userName
        else if (security && userName === "" && security.userNames.length > 0)
            userName = security.userNames[0]
        visible = true
    }

    function close() {
        password.text = ""
        visible = false
    }

    function submit() {
        if (!security || userName === "")
            return
        // 0 logged in, 1 refused, 2 locked (SecurityManager::LoginResult).
        const result = security.tryLogin(userName, password.text)
        password.text = ""
        if (result === 0) {
            close()
        } else if (result === 2 || security.lockedSeconds(userName) > 0) {
            message = qsTr("%1 is locked for %2 s after too many failed logins.")
                          .arg(userName).arg(security.lockedSeconds(userName))
        } else {
            message = qsTr("Wrong user name or password.")
        }
    }

    // Touches do not reach the page below while the dialog is open.
    MouseArea {
        anchors.fill: parent
        onPressed: mouse.accepted = true
    }
    Rectangle {
        anchors.fill: parent
        color: "#a0000000"
    }

    Rectangle {
        id: frame
        objectName: "loginFrame"
        anchors.centerIn: parent
        width: parent.width * 0.96
        height: parent.height * 0.94
        color: "#e8eaed"
        radius: 4

        readonly property real row: height / 100

        Text {
            id: title
            objectName: "loginMessage"
            x: 8
            y: 1 * frame.row
            width: frame.width - 16
            height: 9 * frame.row
            textFormat: Text.PlainText
            text: dialog.message !== "" ? dialog.message
                                        : dialog.loggedIn ? qsTr("Logged in: %1 (level %2)")
                                                                .arg(dialog.security.userName).arg(dialog.security.level)
                                                          : qsTr("Log in")
            font.pixelSize: 72
            fontSizeMode: Text.Fit
            minimumPixelSize: 1
            verticalAlignment: Text.AlignVCenter
        }

        ListView {
            id: users
            objectName: "loginUsers"
            x: 8
            y: 11 * frame.row
            width: frame.width * 0.22
            height: 87 * frame.row
            clip: true
            spacing: 3
            model: dialog.security ? dialog.security.userNames : []
            delegate: Rectangle {
                readonly property bool picked: modelData === dialog.userName
                objectName: "user " + modelData
                width: users.width
                height: Math.min(users.height / 5, 60)
                color: picked ? "#245c9e" : "#d4d6da"
                border.color: "#a0a4a8"
                Text {
                    anchors.fill: parent
                    anchors.margins: 4
                    textFormat: Text.PlainText
                    text: modelData
                    color: parent.picked ? "white" : "black"
                    font.pixelSize: 36
                    fontSizeMode: Text.Fit
                    minimumPixelSize: 1
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        dialog.userName = modelData
                        password.text = ""
                    }
                }
            }
        }

        Item {
            x: users.x + users.width + 8
            y: 11 * frame.row
            width: frame.width - x - 8
            height: 87 * frame.row

            RowLayout {
                id: entryRow
                width: parent.width
                height: parent.height * 0.16
                spacing: 3

                Controls.TextField {
                    id: password
                    objectName: "loginPassword"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 5
                    readOnly: true
                    echoMode: TextInput.Password
                    placeholderText: qsTr("Password")
                    font.pixelSize: Math.max(1, entryRow.height * 0.5)
                }
                OrvanQml.ScaleTextButton {
                    objectName: "key Log in"
                    text: qsTr("Log in")
                    Layout.preferredWidth: 2
                    onClicked: dialog.submit()
                }
                OrvanQml.ScaleTextButton {
                    objectName: "key Log out"
                    text: qsTr("Log out")
                    visible: dialog.loggedIn
                    Layout.preferredWidth: 2
                    onClicked: {
                        dialog.security.logout()
                        dialog.close()
                    }
                }
                OrvanQml.ScaleTextButton {
                    objectName: "key Cancel"
                    text: qsTr("Cancel")
                    Layout.preferredWidth: 2
                    onClicked: dialog.close()
                }
            }

            OrvanQml.KeyboardKeys {
                id: keys
                y: entryRow.height + 6
                width: parent.width
                height: parent.height - y
                text: password.text
                onEdited: password.text = text
                onAccepted: dialog.submit()
            }
        }
    }
}
