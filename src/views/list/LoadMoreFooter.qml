import QtQuick
import com.quorvane.components
import com.quorvane.store

// The end of the list while older pages exist: a spinner that loads the next page as soon as it
// is on screen, and again whenever the count changes while it stays there; after a failed page,
// a button that tries again.
Item {
    id: footer

    required property DeploymentStore store
    // The number of deployments listed.
    property int count: 0
    // The footer is within the visible part of the list.
    property bool onScreen: false
    // The list the footer ends, laid out before onScreen is believed.
    property ListView list: null

    readonly property bool showsButton: store.loadMoreFailed && !store.isLoadingMore
    readonly property bool loadsOnScreen: visible && onScreen && !showsButton

    function load() {
        footer.store.startLoadMore()
    }

    // One turn later, so that a page that just arrived has finished landing in the store before
    // the next one is asked for.
    function loadIfShown() {
        if (footer.list)
            footer.list.forceLayout()
        if (footer.loadsOnScreen)
            footer.load()
    }

    objectName: "loadMoreFooter"
    implicitWidth: showsButton ? button.implicitWidth : spinner.implicitWidth
    implicitHeight: showsButton ? button.implicitHeight : spinner.implicitHeight

    onLoadsOnScreenChanged: Qt.callLater(footer.loadIfShown)
    onCountChanged: Qt.callLater(footer.loadIfShown)
    Component.onCompleted: Qt.callLater(footer.loadIfShown)

    GeistButton {
        id: button

        objectName: "loadMoreButton"
        anchors.centerIn: parent
        visible: footer.showsButton
        text: "Load more"
        variant: "secondary"
        Accessible.ignored: !visible || !footer.onScreen
        onClicked: footer.load()
    }

    Spinner {
        id: spinner

        objectName: "loadMoreSpinner"
        anchors.centerIn: parent
        visible: !footer.showsButton
        running: footer.onScreen
        color: Theme.spinnerDot
        Accessible.name: "Loading more deployments"
        // Below the rows in view, it is not on screen.
        Accessible.ignored: !visible || !footer.onScreen
        implicitWidth: 20
        implicitHeight: 20
    }
}
