import QtQuick
import QtQuick.Layouts
import com.quorvane.components
import com.quorvane.views.screens
import com.quorvane.store

// The "Build Log" section of the detail page: the newest lines of the build's output in a box of
// monospaced lines. The text is the service's and is shown as plain text, never as markup.
ColumnLayout {
    id: section

    required property DeploymentStore store
    required property string deploymentId
    // The page is in front in a visible popup: only then is anything asked for.
    property bool active: false

    // The log was copied within the last 2 seconds.
    property bool copied: false
    readonly property alias log: logModel
    // The list follows the end of the log while the user has not scrolled up.
    property bool stickToEnd: true

    // Brings the end of the log (a failed build's error) into view.
    function showEnd() {
        stickToEnd = true
        lines.positionViewAtEnd()
    }

    function scrollToEnd() {
        lines.positionViewAtEnd()
    }

    function copyLog() {
        Clipboard.setText(logModel.plainText())
        copied = true
        copyReset.restart()
    }

    objectName: "buildLogSection"
    spacing: 6

    BuildLogModel {
        id: logModel

        store: section.store
        deploymentId: section.deploymentId
        active: section.active
        onAppended: if (section.stickToEnd || logModel.failedBuild) Qt.callLater(section.scrollToEnd)
    }

    Timer {
        id: copyReset

        interval: 2000
        onTriggered: section.copied = false
    }

    RowLayout {
        spacing: 8
        Layout.fillWidth: true

        SectionLabel { title: "Build Log" }
        Rectangle {
            objectName: "followingDot"
            visible: logModel.following
            implicitWidth: 6
            implicitHeight: 6
            radius: 3
            antialiasing: true
            color: Theme.buildingAmber
            // An image, as AT-SPI has no role for an indicator light (Qt reports it as unknown).
            Accessible.role: Accessible.Graphic
            Accessible.name: "Following the build"
            Accessible.ignored: InView.hidden
        }
        Item { Layout.fillWidth: true }
        Text {
            id: copyLink

            objectName: "copyLog"
            visible: logModel.count > 0
            text: section.copied ? "Copied" : "Copy Log"
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.weight: Font.Medium
            font.underline: copyHover.hovered
            color: section.copied ? Theme.successGreen : Theme.accentBlue
            Accessible.role: Accessible.Button
            Accessible.ignored: InView.hidden
            Accessible.name: section.copied ? "Copied" : "Copy Log"
            // The role offers Press already; a handler of Accessible.pressAction would add a second.
            function accessiblePressAction() { section.copyLog() }
            activeFocusOnTab: true
            Accessible.focusable: true
            PressKeys.onActivated: section.copyLog()

            FocusRing {
                controlRadius: 3
            }

            HoverHandler {
                id: copyHover
                cursorShape: Qt.PointingHandCursor
            }
            TapHandler { onTapped: section.copyLog() }
        }
    }

    Rectangle {
        objectName: "logBox"
        Layout.fillWidth: true
        visible: logModel.count > 0
        implicitHeight: Math.min(240, Math.max(lines.contentHeight, 24) + 12)
        radius: 6
        antialiasing: true
        color: Theme.subtleFill
        border.width: 1
        border.color: Theme.border

        ListView {
            id: lines

            objectName: "logLines"
            anchors.fill: parent
            anchors.margins: 6
            clip: true
            model: logModel
            boundsBehavior: Flickable.StopAtBounds
            // Lines wrap, so their heights differ; a small cache keeps the scene small.
            cacheBuffer: 120
            reuseItems: true
            GeistScrollBar {
                flickable: lines
                Accessible.name: "Build Log"
            }
            onMovementEnded: section.stickToEnd = atYEnd
            // Wrapped lines learn their height as they are made, which moves the end away.
            onContentHeightChanged: if (section.stickToEnd && !moving) Qt.callLater(section.scrollToEnd)

            header: Text {
                objectName: "loadEarlier"
                visible: logModel.hasEarlier
                height: visible ? implicitHeight + 4 : 0
                text: "Show earlier lines"
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: Theme.accentBlue
                Accessible.role: Accessible.Button
                Accessible.ignored: InView.hidden
                Accessible.name: text
                // The role offers Press already; a handler of Accessible.pressAction would add a second.
                function accessiblePressAction() { logModel.loadEarlier() }
                activeFocusOnTab: true
                Accessible.focusable: true
                PressKeys.onActivated: logModel.loadEarlier()

                // Inside: the list clips what lies beyond its edge.
                FocusRing {
                    gap: -2
                    controlRadius: 3
                }
                TapHandler { onTapped: logModel.loadEarlier() }
            }

            delegate: TextEdit {
                required property string line
                required property string kind
                required property bool isError

                width: ListView.view.width - 8
                text: line
                readOnly: true
                selectByMouse: true
                persistentSelection: false
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                font.family: "monospace"
                font.pixelSize: 11
                font.weight: kind === "command" ? Font.DemiBold : Font.Normal
                color: isError ? Theme.errorRed : kind === "note" ? Theme.tertiaryText : Theme.primaryText
                selectionColor: Theme.accentBlue
                selectedTextColor: "white"
                Accessible.role: Accessible.StaticText
                Accessible.ignored: InView.hidden
                Accessible.name: line
            }
        }
    }

    Text {
        objectName: "logStatus"
        Layout.fillWidth: true
        visible: text !== ""
        text: logModel.status === BuildLogModel.Loading && logModel.count === 0 ? "Loading build log\u2026"
            : logModel.status === BuildLogModel.Loaded && logModel.count === 0
              ? (logModel.inProgress ? "No build output yet." : "No build output.")
            : ""
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.tertiaryText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.ignored: InView.hidden
    }

    RowLayout {
        objectName: "logError"
        visible: logModel.status === BuildLogModel.Failed
        spacing: 8
        Layout.fillWidth: true

        Text {
            objectName: "logErrorText"
            Layout.fillWidth: true
            text: logModel.errorMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font.pixelSize: 12
            color: Theme.errorRed
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: InView.hidden
        }
        Text {
            objectName: "logRetry"
            text: "Retry"
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.accentBlue
            Accessible.role: Accessible.Button
            Accessible.ignored: InView.hidden
            Accessible.name: "Retry"
            // The role offers Press already; a handler of Accessible.pressAction would add a second.
            function accessiblePressAction() { logModel.retry() }
            activeFocusOnTab: true
            Accessible.focusable: true
            PressKeys.onActivated: logModel.retry()

            FocusRing {
                controlRadius: 3
            }

            HoverHandler { cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: logModel.retry() }
        }
    }

    GeistButton {
        objectName: "loadLog"
        Layout.fillWidth: true
        visible: logModel.status === BuildLogModel.Idle
        variant: "secondary"
        icon: "text.alignleft"
        text: "Load Log"
        onClicked: logModel.load()
    }
}
