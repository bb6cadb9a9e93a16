import QtQuick
import com.quorvane.components

// What the popup shows at start while the secret store has not said whether it holds a token:
// a sign-in page here would ask a signed-in user for a token they already gave.
Rectangle {
    id: root

    objectName: "keychainWaitView"
    color: Theme.pageBackground
    Accessible.role: Accessible.Pane
    Accessible.name: title.text

    Column {
        anchors.centerIn: parent
        width: parent.width - 64
        spacing: 12

        Spinner {
            objectName: "keychainSpinner"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 20
            height: 20
            color: Theme.tertiaryText
        }

        Text {
            id: title

            objectName: "keychainWaitTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Waiting for the keyring..."
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Theme.primaryText
        }

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Your sign-in is read from the desktop's secret store."
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: Theme.tertiaryText
        }
    }
}
