import QtQuick
import com.quorvane.components
import com.quorvane.views.screens
import com.quorvane.store

// The page that slides over the list: a deployment's detail page or the settings page. A focus
// scope, so that the page it holds has the keyboard (and a screen reader's focus) once it is in
// front, not this frame.
FocusScope {
    id: page

    required property DeploymentStore store
    // A NavigationDestination.
    property var destination
    // Shown while the list is in front, for a swipe that reveals the page again.
    property var lastDetail: null

    signal back()
    // A page asked for another page, by its kind in NavigationDestination.
    signal navigate(string kind)

    readonly property string kind: destination ? destination.kind : "list"

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    // Nothing under the page takes the pointer or the wheel while it covers them.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    // The page behind the list (the last deployment shown, for a swipe that reveals it again) is
    // kept only while the popup is open: a closed popup holds no page it does not show.
    readonly property bool popupShown: !!page.Window.window && page.Window.window.visible

    // A page kept from the previous deployment would open where that one was scrolled to, with
    // its actions in view and the deployment they act on out of it.
    onDestinationChanged: {
        if (kind === "detail" && pageLoader.item && pageLoader.item.scrollToTop)
            pageLoader.item.scrollToTop()
    }

    Loader {
        id: pageLoader

        anchors.fill: parent
        focus: true
        // The page of each kind other than the list.
        readonly property var pages: ({ detail: detailPage, settings: settingsPage })

        sourceComponent: pages[page.kind] ?? (page.lastDetail && page.popupShown ? detailPage : null)
    }

    // A page that leads on to others says so with a signal navigate(kind).
    Connections {
        target: pageLoader.item
        ignoreUnknownSignals: true

        function onNavigate(kind) { page.navigate(kind) }
    }

    Component {
        id: detailPage

        DeploymentDetailView {
            objectName: "detailPage"
            focus: true
            store: page.store
            deployment: page.kind === "detail" ? page.destination.deployment : page.lastDetail
            revealLog: page.kind === "detail" && page.destination.revealLog
            onBack: if (page.kind === "detail") page.back()
        }
    }

    Component {
        id: settingsPage

        SettingsView {
            objectName: "settingsPage"
            focus: true
            store: page.store
        }
    }
}
