import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import com.quorvane.components
import com.quorvane.views.screens
import com.quorvane.store

// The sign-in page: first a button to the token page of the web console, then the field the new
// token is pasted into. The page only calls the store; it never keeps the token itself.
Rectangle {
    id: root

    required property DeploymentStore store

    // Where personal access tokens are created.
    readonly property string tokenPage: "https://vercel.com/account/tokens"

    // The text in the token field, exactly as typed or pasted.
    readonly property alias token: tokenField.text
    // A sign-in attempt started from this page is running.
    property bool isLoading: false
    // The message under the field after a failed attempt; empty for none.
    property string errorMessage: ""
    // False: step 1 (open the token page); true: step 2 (paste the token).
    property bool browserOpened: false

    readonly property bool canConnect: token.length > 0 && !isLoading

    function continueWithVercel() {
        Links.open(root.tokenPage)
        root.browserOpened = true
    }

    function cancel() {
        root.browserOpened = false
        tokenField.clear()
        root.errorMessage = ""
    }

    function connect() {
        if (root.token.length === 0)
            return
        root.isLoading = true
        root.errorMessage = ""
        // The field keeps what was pasted; the service gets it without surrounding blanks and
        // line breaks.
        session.signIn(root.token.trim())
    }

    // The step that comes in fades in.
    onBrowserOpenedChanged: {
        stepFade.target = root.browserOpened ? stepTwo : stepOne
        stepFade.restart()
        // Ready for Ctrl+V as soon as the user is back from the browser.
        if (root.browserOpened)
            tokenField.forceActiveFocus()
    }

    objectName: "loginView"
    color: Theme.pageBackground
    Accessible.role: Accessible.Pane
    Accessible.ignored: InView.hidden
    Accessible.name: "Sign in"

    NumberAnimation {
        id: stepFade

        property: "opacity"
        from: 0
        to: 1
        duration: 200
        easing.type: Easing.InOutQuad
    }

    StoreSession {
        id: session

        store: root.store
        onSignInFinished: accepted => {
            root.isLoading = false
            if (!accepted)
                root.errorMessage = root.store.error !== "" ? root.store.error : "Invalid token. Please try again."
        }
    }

    // Scrolls only when a long message makes the page taller than the popup.
    Flickable {
        id: flick

        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, page.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        GeistScrollBar {
            flickable: flick
            Accessible.name: "Sign in"
        }

        ColumnLayout {
            id: page

            width: flick.width
            height: flick.contentHeight
            spacing: 0

            Item { Layout.fillHeight: true }

            ColumnLayout {
                objectName: "brand"
                spacing: 16
                Layout.alignment: Qt.AlignHCenter

                VercelLogo {
                    Layout.alignment: Qt.AlignHCenter
                    size: 48
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Quorvane"
                    textFormat: Text.PlainText
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                    Accessible.ignored: InView.hidden
                    font.pixelSize: 24
                    font.weight: Font.Bold
                    color: Theme.primaryText
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Monitor your Vercel deployments\nfrom the menu bar"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Monitor your Vercel deployments from the menu bar"
                    Accessible.ignored: InView.hidden
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    lineHeightMode: Text.FixedHeight
                    lineHeight: fontInfo.pixelSize * 1.2 + 4
                    font.pixelSize: 13
                    color: Theme.secondaryText
                }
            }

            Item { Layout.preferredHeight: 32 }

            // The shown step, in the room it needs. The room changes with the step's fade, so the
            // brand above and the note below glide to their new places instead of jumping.
            Item {
                id: steps

                objectName: "steps"
                Layout.fillWidth: true
                Layout.preferredHeight: root.browserOpened ? stepTwo.implicitHeight : stepOne.implicitHeight

                Behavior on Layout.preferredHeight {
                    NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
                }

                ColumnLayout {
                    id: stepOne

                    objectName: "stepOne"
                    visible: !root.browserOpened
                    width: parent.width
                    spacing: 16

                    RowLayout {
                        objectName: "signedOutBanner"
                        visible: root.store.signedOutReason !== ""
                        spacing: 6
                        Layout.fillWidth: true
                        Layout.leftMargin: 32
                        Layout.rightMargin: 32

                        SymbolIcon {
                            Layout.alignment: Qt.AlignTop
                            name: "exclamationmark.circle.fill"
                            size: 12
                            color: Theme.errorRed
                        }
                        Text {
                            objectName: "signedOutReason"
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            text: root.store.signedOutReason
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            Accessible.ignored: InView.hidden
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 11
                            color: Theme.errorRed
                        }
                    }

                    ActionButton {
                        objectName: "continueButton"
                        Layout.fillWidth: true
                        Layout.leftMargin: 32
                        Layout.rightMargin: 32
                        implicitHeight: 14 + 24
                        text: "Continue with Vercel"
                        spacing: 10
                        fillColor: Theme.primaryText
                        textColor: Theme.pageBackground
                        leading: Component {
                            SharpTriangle {
                                width: 14
                                height: 12.25
                                fillColor: Theme.pageBackground
                            }
                        }
                        onClicked: root.continueWithVercel()
                    }

                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        text: "Opens Vercel to create an access token"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        Accessible.ignored: InView.hidden
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: Theme.tertiaryText
                    }
                }

                ColumnLayout {
                    id: stepTwo

                    objectName: "stepTwo"
                    visible: root.browserOpened
                    width: parent.width
                    spacing: 20

                    ColumnLayout {
                        spacing: 12
                        Layout.alignment: Qt.AlignHCenter

                        Rectangle {
                            Layout.alignment: Qt.AlignHCenter
                            implicitWidth: 48
                            implicitHeight: 48
                            radius: 24
                            antialiasing: true
                            color: Theme.subtleFill

                            SymbolIcon {
                                anchors.centerIn: parent
                                name: "key.fill"
                                size: 20
                                color: Theme.secondaryText
                            }
                        }
                        Text {
                            Layout.alignment: Qt.AlignHCenter
                            text: "Paste your access token"
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                            Accessible.ignored: InView.hidden
                            textFormat: Text.PlainText
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: Theme.primaryText
                        }
                        Text {
                            Layout.alignment: Qt.AlignHCenter
                            text: "Create a token in the browser, then paste it here"
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            Accessible.ignored: InView.hidden
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            font.pixelSize: 11
                            color: Theme.tertiaryText
                        }
                    }

                    ColumnLayout {
                        spacing: 12
                        Layout.fillWidth: true
                        Layout.leftMargin: 32
                        Layout.rightMargin: 32

                        TokenField {
                            id: tokenField

                            Layout.fillWidth: true
                            enabled: !root.isLoading
                        }

                        RowLayout {
                            objectName: "errorRow"
                            visible: root.errorMessage !== ""
                            spacing: 6
                            Layout.fillWidth: true

                            SymbolIcon {
                                Layout.alignment: Qt.AlignTop
                                name: "exclamationmark.circle.fill"
                                size: 12
                                color: Theme.errorRed
                            }
                            Text {
                                objectName: "errorMessage"
                                Layout.fillWidth: true
                                text: root.errorMessage
                                Accessible.role: Accessible.AlertMessage
                                Accessible.name: text
                                Accessible.ignored: InView.hidden
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: 11
                                color: Theme.errorRed
                            }
                        }
                    }

                    RowLayout {
                        spacing: 12
                        Layout.fillWidth: true
                        Layout.leftMargin: 32
                        Layout.rightMargin: 32

                        ActionButton {
                            objectName: "cancelButton"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            text: "Cancel"
                            fillColor: Theme.subtleFill
                            textColor: Theme.primaryText
                            borderColor: Theme.border
                            onClicked: root.cancel()
                        }

                        ActionButton {
                            objectName: "connectButton"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            enabled: root.canConnect
                            busy: root.isLoading
                            spacing: 8
                            text: root.isLoading ? "Connecting..." : "Connect"
                            fillColor: root.canConnect ? Theme.primaryText : Theme.tertiaryText
                            textColor: Theme.pageBackground
                            onClicked: root.connect()
                        }
                    }

                    Text {
                        objectName: "tokenPageLink"
                        Layout.alignment: Qt.AlignHCenter
                        text: "Open Vercel token page"
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        font.underline: tokenLinkHover.hovered
                        color: Theme.accentBlue
                        Accessible.role: Accessible.Link
                        Accessible.ignored: InView.hidden
                        Accessible.name: text
                        // The role offers Press already; a handler of Accessible.pressAction would add a second.
                        function accessiblePressAction() { Links.open(root.tokenPage) }
                        activeFocusOnTab: true
                        Accessible.focusable: true
                        PressKeys.onActivated: Links.open(root.tokenPage)

                        FocusRing {
                            controlRadius: 3
                        }

                        HoverHandler {
                            id: tokenLinkHover
                            cursorShape: Qt.PointingHandCursor
                        }
                        TapHandler {
                            onTapped: Links.open(root.tokenPage)
                        }
                    }
                }
            }

            Item { Layout.fillHeight: true }

            RowLayout {
                objectName: "keyringNote"
                spacing: 6
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 16

                SymbolIcon {
                    name: "lock.fill"
                    size: 10
                    color: Theme.tertiaryText
                }
                Text {
                    text: "Stored securely in your system keyring"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    Accessible.ignored: InView.hidden
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    color: Theme.tertiaryText
                }
            }
        }
    }
}
