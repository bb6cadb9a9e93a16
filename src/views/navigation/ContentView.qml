import QtQuick
import com.quorvane.components
import com.quorvane.views.screens
import com.quorvane.store

// The whole interface: the wait for the keyring at start, the sign-in page while signed out, the
// main view while signed in.
Rectangle {
    id: root

    required property DeploymentStore store
    // Handed to the main view; nothing here reads it.
    property bool showSettings: false

    implicitWidth: 380
    implicitHeight: 500
    color: Theme.pageBackground

    Loader {
        id: page

        // The sign-in page is made from its file, only while signed out: it holds the token field,
        // a Qt Quick Controls text field, and naming its type here would load the Controls into
        // every signed-in session.
        // Which page the loader holds: "main", "keychain", "signIn" or "" before the first.
        property string shown: ""

        function choose() {
            const wanted = root.store.isAuthenticated ? "main"
                         : root.store.isWaitingForKeychain ? "keychain" : "signIn"
            if (wanted === page.shown)
                return
            page.shown = wanted
            if (wanted === "signIn") {
                page.sourceComponent = null
                page.setSource("qrc:/qt/qml/com/quorvane/views/screens/LoginView.qml", { store: root.store })
            } else {
                page.source = ""
                page.sourceComponent = wanted === "main" ? mainPage : keychainPage
            }
        }

        anchors.fill: parent
        // The page gets the keyboard: Escape goes back from a page before it closes the popup.
        focus: true
        Component.onCompleted: choose()
    }

    Connections {
        target: root.store

        function onIsAuthenticatedChanged() { page.choose() }
        function onIsWaitingForKeychainChanged() { page.choose() }
    }

    Component {
        id: keychainPage
        KeychainWaitView {}
    }

    Component {
        id: mainPage
        MainView {
            store: root.store
            showSettings: root.showSettings
        }
    }
}
