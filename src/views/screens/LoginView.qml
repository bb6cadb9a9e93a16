import QtQuick
import com.quorvane.components

// The sign-in page. For now it only names itself; the token form comes with the sign-in screen.
Rectangle {
    id: root

    required property QtObject store

    objectName: "loginView"
    color: Theme.pageBackground
    Accessible.role: Accessible.Pane
    Accessible.name: "Sign in"

    Column {
        anchors.centerIn: parent
        spacing: 12

        VercelLogo {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 40
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Sign in"
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: Theme.primaryText
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.store.signedOutReason !== ""
            text: root.store.signedOutReason
            font.pixelSize: 11
            color: Theme.errorRed
        }
    }
}
