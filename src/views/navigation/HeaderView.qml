import QtQuick
import QtQuick.Layouts
import com.quorvane.components
import com.quorvane.views.navigation
import com.quorvane.store

// The bar on top of every page: the wordmark, a spinner while a refresh asked for here runs, the
// refresh button and the settings button, which closes the settings page while it is open.
Item {
    id: header

    required property DeploymentStore store
    // The settings page is the current page.
    property bool showSettings: false
    // A refresh started by the refresh button is running.
    readonly property bool isManualRefreshing: refresher.running

    signal settingsTapped()

    // Does nothing while a refresh started here still runs.
    function refresh() {
        refresher.start()
    }

    objectName: "headerView"
    implicitWidth: 380
    implicitHeight: row.implicitHeight + 24

    ManualRefresh {
        id: refresher
        store: header.store
    }

    RowLayout {
        id: row

        anchors { fill: parent; leftMargin: 16; rightMargin: 10; topMargin: 12; bottomMargin: 12 }
        spacing: 10

        Row {
            Layout.alignment: Qt.AlignVCenter
            spacing: 10

            Wordmark {
                objectName: "wordmark"
                anchors.verticalCenter: parent.verticalCenter
                height: 14
                width: implicitHeight > 0 ? implicitWidth * height / implicitHeight : 0
            }

            Loader {
                objectName: "refreshSpinner"
                anchors.verticalCenter: parent.verticalCenter
                active: header.isManualRefreshing
                visible: active
                sourceComponent: RefreshSpinner {}
            }
        }

        Item {
            Layout.fillWidth: true
        }

        HeaderButton {
            objectName: "refreshButton"
            Layout.alignment: Qt.AlignVCenter
            icon: "arrow.clockwise"
            actionEnabled: !header.isManualRefreshing
            busy: header.isManualRefreshing
            Accessible.name: "Refresh"
            // The spinner beside the wordmark, as a screen reader hears it.
            Accessible.description: header.isManualRefreshing ? "Refreshing" : ""
            onClicked: header.refresh()
        }

        HeaderButton {
            objectName: "settingsButton"
            Layout.alignment: Qt.AlignVCenter
            icon: header.showSettings ? "xmark" : "gearshape"
            Accessible.name: header.showSettings ? "Close settings" : "Settings"
            onClicked: header.settingsTapped()
        }
    }
}
