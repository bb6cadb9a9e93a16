import QtQuick
import com.quorvane.components
import com.quorvane.views.list
import com.quorvane.store

// The list page's content: the loaded deployments newest first, or a loading, empty or error
// state when there is nothing to list. Its end loads older pages; a tap opens a deployment.
FocusScope {
    id: root

    required property DeploymentStore store

    // A row was tapped, or picked with Return: the Deployment record.
    signal openDeployment(var deployment)

    // "loading", "list", "empty" or "error", first match wins. After a change of team or project
    // the list is empty until the new choice answers: loading, not "No deployments".
    readonly property string shownState: {
        if ((root.store.isLoading || root.store.isAwaitingFirstPage) && deployments.count === 0)
            return "loading"
        if (deployments.count > 0)
            return "list"
        return root.store.error === "" ? "empty" : "error"
    }
    readonly property alias model: deployments
    readonly property alias listView: list
    readonly property alias contextMenu: contextMenu

    objectName: "deploymentListView"

    // The buttons behind a row, and its context menu.
    function actionsFor(deployment) {
        const actions = [{
            title: "Visit", icon: "safari", color: Theme.actionBlue,
            action: () => Links.open(Links.deploymentAddress(deployment.url))
        }]
        // Only an https address is offered: the user is signed in to the service's pages.
        if (Links.isSecureWebAddress(deployment.inspectorUrl)) {
            actions.push({
                title: "Deployment", icon: "arrow.up.right.square", color: Theme.deploymentAction,
                action: () => Links.openSecure(deployment.inspectorUrl)
            })
            actions.push({
                title: "Logs", icon: "text.alignleft", color: Theme.logsAction,
                action: () => Links.openSecure(deployment.inspectorUrl + "/logs")
            })
        }
        return actions
    }

    // The same actions as the strip, in a native menu at (x, y) of item.
    function openMenu(index, item, x, y) {
        const deployment = deployments.get(index)
        if (deployment === undefined || deployment === null || !item)
            return
        const items = root.actionsFor(deployment).map(a => ({
            title: a.title,
            action: () => {
                RowSwipeManager.closeActiveRow()
                a.action()
            }
        }))
        contextMenu.popup(item, x, y, [items])
    }

    function open(index) {
        const deployment = deployments.get(index)
        if (deployment === undefined || deployment === null)
            return
        RowSwipeManager.closeActiveRow()
        root.openDeployment(deployment)
    }

    DeploymentListModel {
        id: deployments
        store: root.store
    }

    NativeMenu {
        id: contextMenu
    }

    // Loading
    Column {
        objectName: "loadingState"
        anchors.centerIn: parent
        visible: root.shownState === "loading"
        spacing: 16

        Spinner {
            objectName: "loadingSpinner"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 26
            height: 26
            color: Theme.spinnerDot
            Accessible.name: "Loading deployments"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Loading deployments..."
            font.pixelSize: 13
            color: Theme.secondaryText
        }
    }

    // Empty
    Column {
        objectName: "emptyState"
        anchors.centerIn: parent
        visible: root.shownState === "empty"
        spacing: 12

        IconDisc {
            anchors.horizontalCenter: parent.horizontalCenter
            symbol: "shippingbox"
            symbolSize: 24
            symbolColor: Theme.tertiaryText
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "No deployments"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: InView.hidden
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Theme.primaryText
        }
        Text {
            objectName: "forThisProject"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !!root.store.selectedProject
            text: "for this project"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: InView.hidden
            font.pixelSize: 11
            color: Theme.tertiaryText
        }
    }

    // Error
    Column {
        objectName: "errorState"
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
        visible: root.shownState === "error"
        spacing: 12

        IconDisc {
            anchors.horizontalCenter: parent.horizontalCenter
            symbol: "exclamationmark.triangle"
            symbolSize: 22
            symbolColor: Theme.errorRed
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Couldn't load deployments"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.description: root.store.error
            Accessible.ignored: InView.hidden
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Theme.primaryText
        }
        Text {
            objectName: "errorText"
            x: 24
            width: parent.width - 48
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.store.error
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: Theme.tertiaryText
        }
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: tryAgain.implicitWidth
            implicitHeight: tryAgain.implicitHeight + 8

            GeistButton {
                id: tryAgain

                objectName: "tryAgain"
                y: 8
                text: "Try again"
                variant: "secondary"
                onClicked: root.store.startRefresh()
            }
        }
    }

    // List
    Rectangle {
        id: banner

        objectName: "errorBanner"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        visible: root.shownState === "list" && root.store.error !== ""
        height: visible ? bannerRow.implicitHeight + 16 : 0
        color: Qt.rgba(Theme.errorRed.r, Theme.errorRed.g, Theme.errorRed.b, 0.08)

        Row {
            id: bannerRow

            anchors { left: parent.left; right: parent.right; leftMargin: 16; rightMargin: 16
                      verticalCenter: parent.verticalCenter }
            spacing: 6

            SymbolIcon {
                id: bannerIcon
                anchors.verticalCenter: parent.verticalCenter
                name: "exclamationmark.circle.fill"
                size: 11
                color: Theme.errorRed
            }
            Text {
                objectName: "bannerText"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - bannerIcon.width - parent.spacing
                text: root.store.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                Accessible.role: Accessible.AlertMessage
                Accessible.name: root.store.error
                Accessible.ignored: InView.hidden
                elide: Text.ElideRight
                font.pixelSize: 11
                color: Theme.errorRed
            }
        }
    }

    // The teams "All Teams" leaves out because they refuse the token: a note, not an error.
    Text {
        id: refusedNote

        objectName: "refusedNote"
        anchors { left: parent.left; right: parent.right; top: banner.bottom; leftMargin: 16; rightMargin: 16 }
        visible: root.shownState === "list" && root.store.isAllTeams && root.store.refusedTeams.length > 0
        height: visible ? implicitHeight + 12 : 0
        verticalAlignment: Text.AlignVCenter
        text: "Not shown: " + root.store.refusedTeams.join(", ") + " (no access)"
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        font.pixelSize: 10
        color: Theme.tertiaryText
    }

    // Until a row is picked the ring goes round the rows together.
    FocusRing {
        control: list
        active: list.activeFocus && list.currentIndex < 0
        gap: -3
        controlRadius: 4
    }

    ListView {
        id: list

        objectName: "deploymentList"
        Accessible.role: Accessible.List
        Accessible.ignored: InView.hidden
        Accessible.name: "Deployments"
        anchors { left: parent.left; right: parent.right; top: refusedNote.bottom; bottom: parent.bottom }
        visible: root.shownState === "list"
        focus: true
        // Tab comes back to the rows after the header and the pickers.
        activeFocusOnTab: true
        clip: true
        topMargin: 8
        bottomMargin: 8
        currentIndex: -1
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        model: deployments

        GeistScrollBar {
            flickable: list
            Accessible.name: "Deployments"
        }

        function pick(index) {
            list.currentIndex = Math.max(0, Math.min(list.count - 1, index))
            list.positionViewAtIndex(list.currentIndex, ListView.Contain)
        }

        Keys.onUpPressed: list.pick(list.currentIndex < 0 ? 0 : list.currentIndex - 1)
        Keys.onDownPressed: list.pick(list.currentIndex + 1)
        Keys.onReturnPressed: root.open(list.currentIndex)
        Keys.onEnterPressed: root.open(list.currentIndex)
        Keys.onPressed: event => {
            // The menu key, or Shift+F10 where the keyboard has none.
            const menuKey = event.key === Qt.Key_Menu
                || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))
            if (menuKey && list.currentItem) {
                event.accepted = true
                root.openMenu(list.currentIndex, list.currentItem, 42, list.currentItem.height / 2)
            }
        }

        delegate: Item {
            id: item

            required property int index
            required property var deployment
            required property string uid
            required property bool isCurrentProduction

            objectName: "row_" + uid
            width: ListView.view.width
            height: swipe.height + divider.height

            // A screen reader lists the rows in the order of the list's items, which is the order
            // they were made in: a row that arrives on top would come last.
            function keepOrder() {
                const siblings = item.parent ? item.parent.children : []
                let next = -1
                for (let i = 0; i < siblings.length; ++i) {
                    const other = siblings[i]
                    if (other !== item && typeof other.index === "number" && other.uid !== undefined
                            && other.index > item.index && (next < 0 || other.index < siblings[next].index))
                        next = i
                }
                if (next >= 0)
                    item.InView.readBefore(siblings[next])
            }

            // The list parents a new row after making it.
            onParentChanged: keepOrder()
            onIndexChanged: keepOrder()

            SwipeableRow {
                id: swipe

                width: parent.width
                rowId: item.uid
                actions: root.actionsFor(item.deployment)
                minButtonWidth: 72
                maxActionWidth: 72

                DeploymentRowView {
                    id: rowView

                    objectName: "rowView"
                    anchors.fill: parent
                    deployment: item.deployment
                    isCurrentProduction: item.isCurrentProduction
                    teamLabel: root.store.isAllTeams ? root.store.teamLabelOf(item.uid) : ""
                    publishedAt: deployments.publishedAt
                    onScreen: item.y + item.height > list.contentY && item.y < list.contentY + list.height
                    highlighted: list.activeFocus && list.currentIndex === item.index
                    Accessible.onPressAction: root.open(item.index)

                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        onClicked: mouse => {
                            if (mouse.button === Qt.RightButton)
                                root.openMenu(item.index, rowView, mouse.x, mouse.y)
                            else
                                root.open(item.index)
                        }
                    }
                }
            }

            GeistDivider {
                id: divider

                objectName: "divider"
                anchors { top: swipe.bottom; left: parent.left; leftMargin: 42; right: parent.right }
                visible: item.index < list.count - 1
                height: visible ? 1 : 0
            }
        }

        footer: Item {
            width: ListView.view.width
            height: root.store.nextPage !== null ? loadMore.height + 24 : 0
            visible: root.store.nextPage !== null

            LoadMoreFooter {
                id: loadMore

                anchors.centerIn: parent
                visible: parent.visible
                store: root.store
                list: root.listView
                count: deployments.count
                // Until the rows are laid out the footer stands at the top; it is never there
                // below rows.
                onScreen: parent.visible && list.count > 0 && parent.y > 0
                          && parent.y + parent.height > list.contentY && parent.y < list.contentY + list.height
            }
        }
    }
}
