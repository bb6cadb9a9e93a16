import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import com.quorvane.components

// A modal question inside the popup with a cancel button and a destructive one. Escape, the cancel
// button and the destructive button all close it; only the last emits confirmed().
Popup {
    id: dialog

    property string title
    property string message
    property string cancelText: "Cancel"
    property string confirmText
    // The control that asked the question: it has the keyboard again once the dialog is gone.
    property Item opener: null

    signal confirmed()

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 300, 300)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape

    // A closing popup hands the keyboard to the window's root item, which leaves it with no page:
    // Escape would then reach the popup window itself and close it, from every page after.
    onClosed: if (opener) opener.forceActiveFocus(Qt.PopupFocusReason)
    padding: 20

    T.Overlay.modal: Rectangle {
        color: Theme.dark ? "#99000000" : "#66000000"
    }

    background: Rectangle {
        radius: 10
        antialiasing: true
        color: Theme.pageBackground
        border.width: 1
        border.color: Theme.border
    }

    contentItem: ColumnLayout {
        spacing: 8
        Accessible.role: Accessible.AlertMessage
        Accessible.ignored: InView.hidden
        Accessible.name: dialog.title
        Accessible.description: dialog.message
        InView.modal: true

        Text {
            objectName: "dialogTitle"
            Layout.fillWidth: true
            text: dialog.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.primaryText
        }
        Text {
            objectName: "dialogMessage"
            Layout.fillWidth: true
            text: dialog.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 12
            color: Theme.secondaryText
        }

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Layout.topMargin: 8

            ActionButton {
                objectName: "dialogCancel"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: dialog.cancelText
                focus: true
                fillColor: Theme.subtleFill
                textColor: Theme.primaryText
                borderColor: Theme.border
                onClicked: dialog.close()
            }
            ActionButton {
                objectName: "dialogConfirm"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: dialog.confirmText
                fillColor: Theme.errorRed
                textColor: Theme.errorButtonLabel
                onClicked: {
                    dialog.close()
                    dialog.confirmed()
                }
            }
        }
    }
}
