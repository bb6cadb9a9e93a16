import QtQuick
import com.quorvane.components
import com.quorvane.views.screens

// The whole interface: the sign-in page while signed out, the main view while signed in.
Rectangle {
    id: root

    // The application state (DeploymentStore).
    required property QtObject store
    // Handed to the main view; nothing here reads it.
    property bool showSettings: false

    implicitWidth: 380
    implicitHeight: 500
    color: Theme.pageBackground

    Loader {
        anchors.fill: parent
        // The page gets the keyboard: Escape goes back from a page before it closes the popup.
        focus: true
        sourceComponent: root.store.isAuthenticated ? mainPage
                       : root.store.isWaitingForKeychain ? keychainPage : signInPage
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

    Component {
        id: signInPage
        LoginView {
            store: root.store
        }
    }
}
