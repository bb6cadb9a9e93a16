import QtQuick
import com.quorvane.components
import com.quorvane.views.screens

// The whole interface: the sign-in page while signed out, the main view while signed in.
Rectangle {
    id: root

    // The application state (DeploymentStore).
    required property QtObject store

    implicitWidth: 380
    implicitHeight: 500
    color: Theme.pageBackground

    Loader {
        anchors.fill: parent
        sourceComponent: root.store.isAuthenticated ? mainPage : signInPage
    }

    Component {
        id: mainPage
        MainView {
            store: root.store
        }
    }

    Component {
        id: signInPage
        LoginView {
            store: root.store
        }
    }
}
