import QtQuick
import QtQuick.Layouts
import com.quorvane.components
import com.quorvane.views.screens
import com.quorvane.store

// The page of one deployment: where it runs, what it was built from, and cancel and redeploy.
Rectangle {
    id: root

    required property DeploymentStore store
    // The Deployment shown, as it was when the page opened.
    property var deployment

    // The page is in front in a visible popup; the build log asks the service only then.
    property bool logActive: visible && !!Window.window && Window.window.visible
    // Opened to show why the build failed: the page scrolls to the log's end once it has lines.
    property bool revealLog: false

    // The address was copied within the last 2 seconds.
    property bool copiedURL: false
    readonly property alias isPerformingAction: actions.isPerformingAction

    readonly property string displayAddress: deployment ? Links.displayAddress(deployment.url) : ""
    readonly property string fullAddress: deployment ? Links.deploymentAddress(deployment.url) : ""
    readonly property string repositoryAddress: deployment && deployment.repositoryOwner !== ""
                                               && deployment.repository !== ""
                                               ? repositoryRoot + deployment.repositoryOwner + "/" + deployment.repository
                                               : ""
    readonly property string environmentName: {
        const target = deployment ? deployment.target : ""
        if (target === "")
            return "Preview"
        return target.split(" ").map(word => word.charAt(0).toUpperCase() + word.slice(1).toLowerCase()).join(" ")
    }
    readonly property color environmentColor: !deployment ? Theme.tertiaryText
                                             : deployment.isLiveProduction ? Theme.successGreen
                                             : deployment.target === "production" ? Theme.actionBlue
                                             : Theme.tertiaryText

    // The web root of the Git host whose metadata the deployments carry.
    readonly property string repositoryRoot: "https://github.com/"

    signal back()

    // Back to the top, where the project and address of the deployment are.
    function scrollToTop() {
        flick.cancelFlick()
        flick.contentY = flick.originY
    }

    function revealBuildLog() {
        const top = buildLog.mapToItem(page, 0, 0).y + page.y - 16
        flick.contentY = Math.max(0, Math.min(top, flick.contentHeight - flick.height))
        buildLog.showEnd()
    }

    function copyAddress() {
        Clipboard.setText(root.fullAddress)
        root.copiedURL = true
        // Every copy clears the mark 2 seconds after itself; a later copy does not postpone that.
        copyReset.createObject(root).start()
    }

    objectName: "deploymentDetailView"
    color: Theme.pageBackground
    Accessible.role: Accessible.Pane
    Accessible.ignored: InView.hidden
    Accessible.name: deployment ? deployment.name : ""
    Accessible.focusable: true

    DetailActions {
        id: actions

        store: root.store
        deployment: root.deployment
        onBack: root.back()
    }

    FocusInView {
        flickable: flick
    }

    Component {
        id: copyReset

        Timer {
            interval: 2000
            onTriggered: {
                root.copiedURL = false
                destroy()
            }
        }
    }

    Flickable {
        id: flick

        objectName: "detailScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: page.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        GeistScrollBar {
            flickable: flick
            alwaysOn: true
            Accessible.name: root.deployment ? root.deployment.name : ""
        }

        ColumnLayout {
            id: page

            x: 16
            y: 16
            width: flick.width - 32
            spacing: 20

            ColumnLayout {
                objectName: "projectSection"
                spacing: 6
                Layout.fillWidth: true

                SectionLabel { title: "Project"; namesValue: true }
                Text {
                    objectName: "projectName"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Project"
                    Accessible.description: text
                    Accessible.ignored: InView.hidden
                    Layout.fillWidth: true
                    text: root.deployment ? root.deployment.name : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: Theme.primaryText
                }
            }

            ColumnLayout {
                objectName: "urlSection"
                spacing: 6
                Layout.fillWidth: true

                SectionLabel { title: "URL" }
                // As wide as its content, the copy button right after the address: the address's
                // bound is the page's, since one on this row's own width would grow with the row.
                RowLayout {
                    spacing: 8
                    Layout.fillWidth: false
                    Layout.maximumWidth: page.width

                    WebLink {
                        id: address

                        readonly property alias text: addressText.text

                        objectName: "address"
                        Layout.maximumWidth: page.width - copyButton.width - parent.spacing
                        implicitWidth: addressText.implicitWidth
                        implicitHeight: addressText.implicitHeight
                        address: root.fullAddress
                        name: root.displayAddress

                        Text {
                            id: addressText

                            width: parent.width
                            text: root.displayAddress
                            textFormat: Text.PlainText
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            font.pixelSize: 13
                            font.underline: address.isLink && address.hovered
                            color: address.isLink ? Theme.accentBlue : Theme.primaryText
                        }

                        FocusRing {
                            controlRadius: 3
                        }
                    }

                    Item {
                        id: copyButton

                        objectName: "copyButton"
                        implicitWidth: 16
                        implicitHeight: 16
                        Accessible.role: Accessible.Button
                        Accessible.ignored: InView.hidden
                        Accessible.name: root.copiedURL ? "Copied" : "Copy URL"
                        // The role offers Press already; a handler of Accessible.pressAction would add a second.
                        function accessiblePressAction() { root.copyAddress() }
                        activeFocusOnTab: true
                        Accessible.focusable: true
                        PressKeys.onActivated: root.copyAddress()

                        FocusRing {
                            controlRadius: 3
                        }

                        SymbolIcon {
                            id: copyIcon

                            objectName: "copyIcon"
                            anchors.centerIn: parent
                            name: root.copiedURL ? "checkmark" : "doc.on.doc"
                            size: 12
                            color: root.copiedURL ? Theme.successGreen : Theme.secondaryText
                            property bool shown: false

                            Component.onCompleted: shown = true
                            // A new symbol grows into place; the first one is simply there.
                            onNameChanged: if (shown) swap.restart()

                            NumberAnimation {
                                id: swap

                                target: copyIcon
                                property: "scale"
                                from: 0.5
                                to: 1
                                duration: 180
                                easing.type: Easing.OutBack
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.copyAddress()
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "branchSection"
                visible: !!root.deployment && root.deployment.branch !== ""
                spacing: 6
                Layout.fillWidth: true

                SectionLabel { title: "Branch"; namesValue: true }
                RowLayout {
                    spacing: 6
                    Layout.fillWidth: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Branch"
                    Accessible.description: branchText.text
                    Accessible.ignored: InView.hidden

                    SymbolIcon {
                        name: "arrow.triangle.branch"
                        size: 11
                        weight: Font.Medium
                        color: Theme.secondaryText
                    }
                    Text {
                        id: branchText

                        objectName: "branch"
                        Layout.fillWidth: true
                        text: root.deployment ? root.deployment.branch : ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        color: Theme.primaryText
                    }
                }
            }

            ColumnLayout {
                objectName: "commitSection"
                visible: !!root.deployment && root.deployment.commitMessage !== ""
                spacing: 6
                Layout.fillWidth: true

                SectionLabel { title: "Commit"; namesValue: true }
                Text {
                    objectName: "commitMessage"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Commit"
                    Accessible.description: text
                    Accessible.ignored: InView.hidden
                    Layout.fillWidth: true
                    text: root.deployment ? root.deployment.commitMessage : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    color: Theme.primaryText
                }
                Rectangle {
                    objectName: "commitId"
                    visible: !!root.deployment && root.deployment.commitSha !== ""
                    implicitWidth: shortSha.implicitWidth + 12
                    implicitHeight: shortSha.implicitHeight + 4
                    radius: 4
                    antialiasing: true
                    color: Theme.subtleFill

                    Text {
                        id: shortSha

                        objectName: "shortSha"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: "Commit id"
                        Accessible.description: text
                        Accessible.ignored: InView.hidden
                        anchors.centerIn: parent
                        text: root.deployment ? root.deployment.commitSha.slice(0, 7) : ""
                        textFormat: Text.PlainText
                        font.family: "monospace"
                        font.pixelSize: 11
                        color: Theme.tertiaryText
                    }
                }
            }

            ColumnLayout {
                objectName: "repositorySection"
                visible: root.repositoryAddress !== ""
                spacing: 6
                Layout.fillWidth: true

                SectionLabel { title: "Repository" }
                WebLink {
                    id: repository

                    readonly property color tint: isLink ? Theme.accentBlue : Theme.primaryText

                    objectName: "repository"
                    Layout.fillWidth: false
                    Layout.maximumWidth: page.width
                    implicitWidth: repositoryRow.implicitWidth
                    implicitHeight: repositoryRow.implicitHeight
                    address: root.repositoryAddress
                    name: repositoryName.text

                    RowLayout {
                        id: repositoryRow

                        anchors.fill: parent
                        spacing: 6

                        SymbolIcon {
                            visible: repository.isLink
                            name: "link"
                            size: 11
                            color: repository.tint
                        }
                        Text {
                            id: repositoryName

                            objectName: "repositoryName"
                            Layout.maximumWidth: page.width - 20
                            text: root.deployment ? root.deployment.repositoryOwner + "/" + root.deployment.repository : ""
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: 13
                            font.underline: repository.isLink && repository.hovered
                            color: repository.tint

                            // On the name, reaching back over the icon: a layout places its own children.
                            FocusRing {
                                control: repository
                                anchors.fill: parent
                                anchors.leftMargin: -(gap + border.width) - repositoryName.x
                                controlRadius: 3
                            }
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "environmentSection"
                spacing: 6
                Layout.fillWidth: true

                SectionLabel { title: "Environment"; namesValue: true }
                RowLayout {
                    spacing: 8
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Environment"
                    Accessible.description: root.environmentName + (root.deployment && root.deployment.isLiveProduction ? ", Live" : "")
                    Accessible.ignored: InView.hidden

                    Rectangle {
                        objectName: "environmentDot"
                        implicitWidth: 8
                        implicitHeight: 8
                        radius: 4
                        antialiasing: true
                        color: root.environmentColor
                    }
                    Text {
                        objectName: "environment"
                        text: root.environmentName
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: Theme.primaryText
                    }
                    GeistBadge {
                        objectName: "liveBadge"
                        visible: !!root.deployment && root.deployment.isLiveProduction
                        title: "Live"
                        variant: "greenSubtle"
                        size: "xs"
                    }
                }
            }

            ColumnLayout {
                objectName: "createdSection"
                spacing: 6
                Layout.fillWidth: true

                SectionLabel { title: "Created"; namesValue: true }
                Text {
                    objectName: "created"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Created"
                    Accessible.description: text
                    Accessible.ignored: InView.hidden
                    Layout.fillWidth: true
                    text: root.deployment ? CreatedTime.text(root.deployment.created) : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: Theme.primaryText
                }
            }

            BuildLogSection {
                id: buildLog

                Layout.fillWidth: true
                store: root.store
                deploymentId: root.deployment ? root.deployment.uid : ""
                active: root.logActive

                Connections {
                    target: buildLog.log
                    function onCountChanged() {
                        if (root.revealLog && buildLog.log.count > 0) {
                            root.revealLog = false
                            Qt.callLater(root.revealBuildLog)
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "actionArea"
                spacing: 12
                Layout.fillWidth: true

                GeistDivider {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    Layout.bottomMargin: 8
                }

                GeistButton {
                    objectName: "openInBrowser"
                    Layout.fillWidth: true
                    variant: "secondary"
                    icon: "safari"
                    text: "Open in Browser"
                    onClicked: Links.open(root.fullAddress)
                }

                GeistButton {
                    objectName: "viewOnVercel"
                    Layout.fillWidth: true
                    visible: !!root.deployment && Links.isSecureWebAddress(root.deployment.inspectorUrl)
                    variant: "secondary"
                    icon: "eye"
                    text: "View on Vercel"
                    onClicked: Links.openSecure(root.deployment.inspectorUrl)
                }

                RowLayout {
                    objectName: "actionRow"
                    spacing: 12
                    Layout.fillWidth: true

                    ActionButton {
                        objectName: "cancelButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        visible: actions.canCancel
                        enabled: !actions.isPerformingAction
                        busy: actions.isPerformingAction
                        text: "Cancel"
                        icon: "xmark.circle"
                        textColor: Theme.errorRed
                        fillColor: Qt.rgba(Theme.errorRed.r, Theme.errorRed.g, Theme.errorRed.b, 0.1)
                        onClicked: actions.cancel()
                    }

                    ActionButton {
                        objectName: "redeployButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        visible: actions.canRedeploy
                        enabled: !actions.isPerformingAction
                        busy: actions.isPerformingAction
                        text: "Redeploy"
                        icon: "arrow.clockwise"
                        textColor: Theme.pageBackground
                        fillColor: Theme.primaryText
                        onClicked: actions.redeploy()
                    }
                }
            }
        }
    }
}
