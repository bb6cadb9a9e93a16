import QtQuick
import QtQuick.Layouts
import com.quorvane.components
import com.quorvane.views.list

// One deployment in the list: its dot, name, branch, commit, age or build time, state and
// production badge. Taps and swipes are the list's; this only draws.
Rectangle {
    id: row

    // The Deployment record shown.
    required property var deployment
    // It serves its project's production domain now.
    property bool isCurrentProduction: false
    // When the store last published its deployments: the age is worded afresh each time.
    property real publishedAt: 0
    // The row is within the visible part of the list; the build timer runs only then, and only
    // while its window is shown.
    property bool onScreen: true
    // Drawn as under the pointer while the keyboard picks it.
    property bool highlighted: false
    // The team it belongs to, while the list holds every team's; empty shows none.
    property string teamLabel: ""
    // The time now in ms since the epoch; tests put a clock of their own here.
    property var clock: function () { return Date.now() }

    readonly property bool isHovered: hover.hovered
    readonly property string deploymentState: deployment ? deployment.state : ""
    readonly property bool inProgress: Theme.stateInProgress(deploymentState)
    // The live build time, kept while no timer runs; only shown while in progress.
    property string elapsedTime: ""
    readonly property string ageText: {
        row.publishedAt
        return row.deployment ? RelativeAge.text(row.deployment.created, row.clock()) : ""
    }
    readonly property bool ticking: buildTimer.running

    function updateElapsed() {
        const seconds = Math.max(0, Math.trunc((row.clock() - row.deployment.created) / 1000))
        const rest = seconds % 60
        elapsedTime = Math.floor(seconds / 60) + ":" + (rest < 10 ? "0" : "") + rest
    }

    implicitWidth: 380
    implicitHeight: layout.implicitHeight + 24
    color: Theme.pageBackground

    Accessible.role: Accessible.ListItem
    // What the row shows: project, state, then the age or the running build time, and its team.
    Accessible.name: !deployment ? ""
                     : deployment.name + ", " + Theme.stateTitle(deploymentState) + ", "
                       + (inProgress ? elapsedTime : ageText) + (teamLabel !== "" ? ", " + teamLabel : "")
    // Rows the list keeps built beyond its edges are not on screen.
    Accessible.ignored: !onScreen || !visible
    Accessible.selectable: true
    Accessible.selected: highlighted

    HoverHandler {
        id: hover
    }

    // On the clock the pulsing dots step on, so that the rows' seconds cost no frames of their own.
    SecondTicker {
        id: buildTimer

        // Not while the popup is hidden either: a closed popup does no work.
        running: row.inProgress && row.onScreen && row.Window.visibility !== Window.Hidden
        onTriggered: row.updateElapsed()
    }

    Rectangle {
        objectName: "hoverFill"
        anchors.fill: parent
        color: Theme.subtleFill
        opacity: row.isHovered || row.highlighted ? 1 : 0

        Behavior on opacity {
            NumberAnimation { duration: 150; easing.type: Easing.InOutQuad }
        }
    }

    // Inside the row: the list clips at its sides.
    FocusRing {
        control: row
        active: row.highlighted
        gap: -3
        controlRadius: 4
    }

    RowLayout {
        id: layout

        anchors { fill: parent; leftMargin: 16; rightMargin: 16; topMargin: 12; bottomMargin: 12 }
        spacing: 12

        Item {
            implicitWidth: 10 + 4
            implicitHeight: 10

            StatusDot {
                objectName: "statusDot"
                anchors.verticalCenter: parent.verticalCenter
                state: row.deploymentState
                size: 10
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 4

            // Placed by hand: a layout hands a text that asks for thousands of pixels its whole
            // width, so a long name or branch would push the rest of the row away.
            Item {
                id: nameLine

                readonly property real spacing: 8
                // The branch gets what it needs, up to what the name leaves it, and never less than
                // 40 % of the line while both are long.
                readonly property real branchNeed: branchIcon.implicitWidth + branch.spacing + branchName.implicitWidth
                readonly property real branchRoom: !branch.visible ? 0
                    : Math.min(branchNeed, Math.max(width * 0.4, width - nameText.implicitWidth - spacing))

                Layout.fillWidth: true
                Layout.minimumWidth: 0
                implicitWidth: nameText.implicitWidth + (branch.visible ? spacing + branchNeed : 0)
                implicitHeight: Math.max(nameText.implicitHeight, branch.visible ? branch.implicitHeight : 0)

                Text {
                    id: nameText

                    objectName: "name"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, Math.min(implicitWidth,
                                                nameLine.width - (branch.visible ? nameLine.branchRoom + nameLine.spacing : 0)))
                    text: row.deployment ? row.deployment.name : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Theme.primaryText
                }

                Row {
                    id: branch

                    objectName: "branch"
                    x: nameText.width + nameLine.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    width: nameLine.branchRoom
                    visible: !!row.deployment && row.deployment.branch !== ""
                    spacing: 4

                    SymbolIcon {
                        id: branchIcon

                        anchors.verticalCenter: parent.verticalCenter
                        name: "arrow.triangle.branch"
                        size: 9
                        weight: Font.Medium
                        color: Theme.tertiaryText
                    }
                    Text {
                        id: branchName

                        objectName: "branchName"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(0, Math.min(implicitWidth, branch.width - branchIcon.width - branch.spacing))
                        text: row.deployment ? row.deployment.branch : ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 11
                        color: Theme.tertiaryText
                    }
                }
            }

            Text {
                objectName: "commitMessage"
                Layout.alignment: Qt.AlignLeft
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                visible: !!row.deployment && row.deployment.commitMessage !== ""
                text: row.deployment ? row.deployment.commitMessage : ""
                textFormat: Text.PlainText
                wrapMode: Text.NoWrap
                maximumLineCount: 1
                elide: Text.ElideRight
                font.pixelSize: 11
                color: Theme.secondaryText
            }

            Row {
                objectName: "statusLine"
                Layout.alignment: Qt.AlignLeft
                spacing: 8

                Text {
                    objectName: "age"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !row.inProgress
                    text: row.ageText
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    color: Theme.tertiaryText
                }

                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.inProgress
                    spacing: 4

                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "clock"
                        size: 10
                        color: Theme.warningAmber
                    }
                    Text {
                        objectName: "elapsed"
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.elapsedTime
                        textFormat: Text.PlainText
                        font.pixelSize: 10
                        font.family: "monospace"
                        color: Theme.warningAmber
                    }
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "•"
                    font.pixelSize: 8
                    color: Theme.tertiaryText
                }

                Text {
                    objectName: "stateTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: Theme.stateTitle(row.deploymentState)
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    font.weight: Font.Medium
                    color: Theme.secondaryText
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.teamLabel !== ""
                    text: "•"
                    font.pixelSize: 8
                    color: Theme.tertiaryText
                }

                Text {
                    objectName: "teamLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.teamLabel !== ""
                    // Names come from the service: never markup.
                    text: row.teamLabel
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, 120)
                    font.pixelSize: 10
                    color: Theme.tertiaryText
                }
            }
        }

        GeistBadge {
            objectName: "badge"
            visible: row.isCurrentProduction || (!!row.deployment && row.deployment.target === "production")
            title: row.isCurrentProduction ? "Current" : "Production"
            variant: row.isCurrentProduction ? "greenSubtle" : "blueSubtle"
            size: "sm"
        }

        SymbolIcon {
            objectName: "chevron"
            name: "chevron.right"
            size: 10
            weight: Font.DemiBold
            color: Theme.tertiaryText
        }
    }
}
