import QtQuick
import QtQuick.Layouts
import com.quorvane.components
import com.quorvane.views.screens
import com.quorvane.store

// The settings page: who is signed in, which account to watch, the notification and icon
// preferences, the version and project links, sign-out and quit. It keeps nothing of its own but
// whether the sign-out question is open.
Rectangle {
    id: root

    required property DeploymentStore store

    // The sign-out confirmation is shown.
    property bool showLogoutConfirmation: false

    readonly property var user: store.currentUser
    readonly property string displayName: !user ? ""
                                         : user.name !== "" ? user.name
                                         : user.username !== "" ? user.username
                                         : user.email
    readonly property string initial: displayName.length > 0 ? displayName.charAt(0).toUpperCase() : ""
    readonly property string scopedSubtitle: projects.count === 0
                                            ? "Limited to a team or project"
                                            : Array.from({ length: projects.count }, (_, row) => projects.at(row).name).join(", ")
    readonly property string teamChoice: {
        const team = store.selectedTeam
        if (store.isAllTeams)
            return "All Teams"
        if (!team)
            return "Personal account"
        return team.name !== "" ? team.name : team.slug
    }
    readonly property string versionText: "v" + (typeof Qt.application.version === "string"
                                                 && Qt.application.version !== "" ? Qt.application.version : "?")

    // The team menu, built afresh from the store whenever it changes.
    readonly property var teamSections: {
        const selected = store.selectedTeam
        return [
            // "All Teams" only while there is a team to merge with the personal account.
            (teams.count > 0 ? [{
                title: "All Teams",
                isChecked: store.isAllTeams,
                action: () => store.selectAllTeams()
            }] : []).concat([{
                title: "Personal account",
                isChecked: !selected && !store.isAllTeams,
                action: () => session.selectTeam(null)
            }]),
            Array.from({ length: teams.count }, (_, row) => teams.at(row)).map(team => ({
                title: team.name !== "" ? team.name : team.slug,
                detail: team.limited ? "Limited" : undefined,
                isChecked: !!selected && selected.id === team.id,
                action: () => session.selectTeam(team)
            }))
        ]
    }

    objectName: "settingsView"
    color: Theme.pageBackground
    Accessible.role: Accessible.Pane
    Accessible.ignored: InView.hidden
    Accessible.name: "Settings"
    Accessible.focusable: true

    StoreSession {
        id: session

        store: root.store
    }

    TeamListModel {
        id: teams
        store: root.store
    }

    ProjectListModel {
        id: projects
        store: root.store
    }

    Flickable {
        id: flick

        anchors.fill: parent
        contentWidth: width
        contentHeight: page.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        GeistScrollBar {
            flickable: flick
            Accessible.name: "Settings"
        }

        ColumnLayout {
            id: page

            x: 16
            y: 16
            width: flick.width - 32
            spacing: 20

            ColumnLayout {
                objectName: "accountSection"
                visible: !!root.user || root.store.isScopedToken
                spacing: 12
                Layout.fillWidth: true

                SectionLabel { title: "Account" }
                SettingsCard {
                    RowLayout {
                        spacing: 12
                        Layout.fillWidth: true
                        Layout.margins: 12
                        // Who is signed in, as one object: the name, then the address or the projects.
                        Accessible.role: Accessible.StaticText
                        Accessible.name: accountTitle.text
                        Accessible.description: accountSubtitle.text
                        Accessible.ignored: InView.hidden

                        Rectangle {
                            implicitWidth: 40
                            implicitHeight: 40
                            radius: 20
                            antialiasing: true
                            color: Theme.primaryText

                            Text {
                                objectName: "initial"
                                anchors.centerIn: parent
                                visible: !!root.user
                                text: root.initial
                                textFormat: Text.PlainText
                                font.pixelSize: 16
                                font.weight: Font.DemiBold
                                color: Theme.pageBackground
                            }
                            SymbolIcon {
                                anchors.centerIn: parent
                                visible: !root.user
                                name: "key.fill"
                                size: 15
                                weight: Font.DemiBold
                                color: Theme.pageBackground
                            }
                        }

                        ColumnLayout {
                            spacing: 2
                            Layout.fillWidth: true

                            Text {
                                id: accountTitle

                                objectName: "accountTitle"
                                Layout.fillWidth: true
                                text: root.user ? root.displayName : "Limited access token"
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: 14
                                font.weight: Font.Medium
                                color: Theme.primaryText
                            }
                            Text {
                                id: accountSubtitle

                                objectName: "accountSubtitle"
                                Layout.fillWidth: true
                                text: root.user ? root.user.email : root.scopedSubtitle
                                textFormat: Text.PlainText
                                maximumLineCount: 1
                                elide: Text.ElideRight
                                font.pixelSize: 12
                                color: Theme.secondaryText
                            }
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "teamSection"
                visible: !root.store.isScopedToken
                spacing: 12
                Layout.fillWidth: true

                SectionLabel { title: "Team" }
                SettingsCard {
                    id: teamCard

                    RowLayout {
                        spacing: 8
                        Layout.fillWidth: true
                        Layout.margins: 12
                        Accessible.ignored: true

                        SymbolIcon {
                            Layout.preferredWidth: 16
                            name: "person.2.fill"
                            size: 12
                            color: Theme.secondaryText
                        }
                        Text {
                            objectName: "teamChoice"
                            Layout.fillWidth: true
                            text: root.teamChoice
                            textFormat: Text.PlainText
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            font.pixelSize: 13
                            color: Theme.primaryText
                        }
                        SymbolIcon {
                            name: "chevron.up.chevron.down"
                            size: 10
                            weight: Font.Medium
                            color: Theme.tertiaryText
                        }
                    }

                    DropdownMenu {
                        objectName: "teamMenu"
                        // Over the whole card, not in its column.
                        parent: teamCard
                        anchors.fill: parent
                        label: "Team"
                        sections: root.teamSections
                    }
                }
            }

            ColumnLayout {
                objectName: "notificationsSection"
                spacing: 12
                Layout.fillWidth: true

                SectionLabel { title: "Notifications" }
                SettingsCard {
                    SwitchRow {
                        objectName: "notificationsEnabled"
                        icon: "bell.fill"
                        title: "Enable notifications"
                        checked: SettingsManager.notificationsEnabled
                        onToggled: SettingsManager.notificationsEnabled = !SettingsManager.notificationsEnabled
                    }
                    CardDivider { visible: SettingsManager.notificationsEnabled }
                    SwitchRow {
                        objectName: "notifyOnFailure"
                        visible: SettingsManager.notificationsEnabled
                        dotColor: Theme.errorRed
                        title: "Notify on failed deployments"
                        checked: SettingsManager.notifyOnFailure
                        onToggled: SettingsManager.notifyOnFailure = !SettingsManager.notifyOnFailure
                    }
                    CardDivider { visible: SettingsManager.notificationsEnabled }
                    SwitchRow {
                        objectName: "notifyOnSuccess"
                        visible: SettingsManager.notificationsEnabled
                        dotColor: Theme.successGreen
                        title: "Notify on successful deployments"
                        checked: SettingsManager.notifyOnSuccess
                        onToggled: SettingsManager.notifyOnSuccess = !SettingsManager.notifyOnSuccess
                    }
                    CardDivider { visible: teams.count > 0 }
                    SwitchRow {
                        objectName: "watchEveryTeam"
                        // The icon and the notifications then cover every team, not only the one shown.
                        visible: teams.count > 0
                        icon: "person.2.fill"
                        title: "Watch every team"
                        checked: SettingsManager.watchEveryTeam
                        onToggled: SettingsManager.watchEveryTeam = !SettingsManager.watchEveryTeam
                    }
                    CardDivider { visible: !NotificationManager.isAuthorized }
                    Item {
                        objectName: "grantPermission"
                        visible: !NotificationManager.isAuthorized
                        Layout.fillWidth: true
                        implicitHeight: grantRow.implicitHeight + 24
                        Accessible.role: Accessible.Button
                        Accessible.ignored: InView.hidden
                        Accessible.name: "Grant notification permission"
                        // The role offers Press already; a handler of Accessible.pressAction would add a second.
                        function accessiblePressAction() { NotificationPermission.request() }
                        activeFocusOnTab: true
                        Accessible.focusable: true
                        PressKeys.onActivated: NotificationPermission.request()

                        RowLayout {
                            id: grantRow

                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 8

                            SymbolIcon {
                                Layout.preferredWidth: 16
                                name: "exclamationmark.circle"
                                size: 12
                                color: Theme.warningAmber
                            }
                            Text {
                                Layout.fillWidth: true
                                text: "Grant notification permission"
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: 12
                                color: Theme.primaryText
                            }
                        }
                        FocusRing {
                            gap: -4
                            controlRadius: 6
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: NotificationPermission.request()
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "appearanceSection"
                spacing: 12
                Layout.fillWidth: true

                SectionLabel { title: "Appearance" }
                SettingsCard {
                    RowLayout {
                        spacing: 8
                        Layout.fillWidth: true
                        Layout.margins: 12

                        SymbolIcon {
                            Layout.preferredWidth: 16
                            Layout.alignment: Qt.AlignTop
                            name: "menubar.rectangle"
                            size: 12
                            color: Theme.secondaryText
                        }
                        ColumnLayout {
                            spacing: 2
                            Layout.fillWidth: true

                            Text {
                                Layout.fillWidth: true
                                text: "Dynamic menu bar icon"
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: 13
                                color: Theme.primaryText
                            }
                            Text {
                                Layout.fillWidth: true
                                text: "Icon changes color when building or on error"
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                                Accessible.ignored: InView.hidden
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: 11
                                color: Theme.tertiaryText
                            }
                        }
                        ToggleSwitch {
                            objectName: "dynamicMenuBarIconSwitch"
                            label: "Dynamic menu bar icon"
                            checked: SettingsManager.dynamicMenuBarIcon
                            onToggled: SettingsManager.dynamicMenuBarIcon = !SettingsManager.dynamicMenuBarIcon
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "aboutSection"
                spacing: 12
                Layout.fillWidth: true

                SectionLabel { title: "About" }
                SettingsCard {
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.margins: 12
                        // The name and its version, as one object.
                        Accessible.role: Accessible.StaticText
                        Accessible.name: "Quorvane"
                        Accessible.description: version.text
                        Accessible.ignored: InView.hidden

                        Text {
                            text: "Quorvane"
                            textFormat: Text.PlainText
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            color: Theme.primaryText
                        }
                        Item { Layout.fillWidth: true }
                        Text {
                            id: version

                            objectName: "version"
                            text: root.versionText
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: Theme.tertiaryText
                        }
                    }
                    CardDivider {}
                    LinkRow {
                        objectName: "starLink"
                        icon: "star"
                        title: "Star on GitHub"
                        address: ProjectAddresses.repository
                    }
                    CardDivider {}
                    LinkRow {
                        objectName: "issueLink"
                        icon: "exclamationmark.bubble"
                        title: "Report an issue"
                        address: ProjectAddresses.issues
                    }
                }
            }

            ColumnLayout {
                objectName: "closingBlock"
                spacing: 12
                Layout.fillWidth: true

                ActionButton {
                    id: signOutButton

                    objectName: "signOutButton"
                    Layout.fillWidth: true
                    text: "Sign out"
                    icon: "rectangle.portrait.and.arrow.right"
                    textColor: Theme.errorRed
                    fillColor: Qt.rgba(Theme.errorRed.r, Theme.errorRed.g, Theme.errorRed.b, 0.1)
                    onClicked: root.showLogoutConfirmation = true
                }
                ActionButton {
                    objectName: "quitButton"
                    Layout.fillWidth: true
                    text: "Quit"
                    icon: "power"
                    iconSize: 12
                    iconWeight: Font.Medium
                    textColor: Theme.secondaryText
                    fillColor: Theme.subtleFill
                    borderColor: Theme.border
                    onClicked: Qt.quit()
                }
                Text {
                    objectName: "keyringNote"
                    Layout.fillWidth: true
                    text: "Your access token is stored securely in your system keyring and will be removed when you sign out."
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    Accessible.ignored: InView.hidden
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 11
                    color: Theme.tertiaryText
                }
            }
        }
    }

    FocusInView {
        flickable: flick
    }

    // Made when asked for, by its file: the dialog is a Qt Quick Controls popup, and naming its type
    // here would load the Controls with every settings page.
    onShowLogoutConfirmationChanged: {
        if (showLogoutConfirmation) {
            confirmation.setSource("ConfirmDialog.qml", {
                objectName: "signOutConfirmation",
                title: "Sign out",
                message: "Are you sure you want to sign out? Your access token will be removed from your keyring.",
                confirmText: "Sign out",
                opener: signOutButton
            })
        }
    }

    Loader {
        id: confirmation

        function release() {
            if (!root.showLogoutConfirmation)
                source = ""
        }

        onLoaded: item.open()
    }

    Connections {
        target: confirmation.item

        function onClosed() {
            root.showLogoutConfirmation = false
            // Once the dialog's own handlers (confirmed() follows closed()) have run.
            Qt.callLater(confirmation.release)
        }
        function onConfirmed() { session.signOut() }
    }
}
