import QtQuick
import QtQuick.Controls.Basic
import com.quorvane.components
import com.quorvane.views.screens

// The masked field the access token is pasted into. Paste works by Ctrl+V, Shift+Insert, the
// middle button and the context menu; nothing of the secret leaves it: a masked field copies
// nothing to the clipboard or the primary selection, and shows assistive technology only its mask.
TextField {
    id: field

    objectName: "tokenField"
    echoMode: TextInput.Password
    passwordCharacter: "•"
    // The placeholder is drawn below, where typed text begins.
    placeholderText: ""
    font.family: "monospace"
    font.pixelSize: 13
    color: Theme.primaryText
    selectionColor: Theme.accentBlue
    selectedTextColor: "#ffffff"
    padding: 12
    // The style adds 4 on the leading side; typed text begins 12 in, where the placeholder is.
    leftPadding: 12
    verticalAlignment: TextInput.AlignVCenter
    inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
    selectByMouse: true

    // What assistive technology calls the field; it never hears the text (see below).
    readonly property string accessibleLabel: "Access token"

    Accessible.name: accessibleLabel
    Accessible.passwordEdit: true
    Accessible.ignored: InView.hidden

    // Return does nothing here: only the button signs in.
    Keys.onReturnPressed: event => event.accepted = true
    Keys.onEnterPressed: event => event.accepted = true

    background: Rectangle {
        radius: 6
        antialiasing: true
        color: Theme.subtleFill
        border.width: 1
        border.color: Theme.border
    }

    Text {
        objectName: "placeholder"
        anchors.left: parent.left
        // Just past the caret, which an empty field draws where typed text begins.
        anchors.leftMargin: field.leftPadding + field.cursorRectangle.width + 1
        anchors.verticalCenter: parent.verticalCenter
        text: "Paste token here"
        textFormat: Text.PlainText
        font.family: "monospace"
        font.pixelSize: 13
        color: Theme.tertiaryText
        opacity: field.text.length === 0 ? 1 : 0
        Accessible.ignored: true
    }

    FocusRing {}

    // Qt Quick would hand the token itself to the accessibility bridge.
    MaskedFieldAccessibility {
        target: field
    }

    NativeMenu {
        id: contextMenu
    }

    // Only the right button: the left one still places the cursor and selects.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        enabled: field.enabled
        cursorShape: Qt.IBeamCursor
        onPressed: mouse => {
            field.forceActiveFocus()
            contextMenu.popup(field, mouse.x, mouse.y, [[{
                title: "Paste",
                enabled: field.canPaste,
                action: () => field.paste()
            }]], 0)
        }
    }
}
