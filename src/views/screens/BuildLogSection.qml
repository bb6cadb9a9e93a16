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

    // One row per line, never wrapped, so what the build lines up in columns (a route table) stays
    // lined up; the box scrolls sideways instead, and always by whole rows, so no row is cut at
    // its top or bottom edge.
    FontMetrics {
        id: mono

        font.family: "monospace"
        font.pixelSize: 11
    }

    Rectangle {
        id: logBox

        readonly property int rowHeight: Math.ceil(mono.height)
        readonly property int maxRows: Math.floor((240 - 12) / rowHeight)
        readonly property int rows: Math.max(1, Math.min(maxRows, logModel.count + (logModel.hasEarlier ? 1 : 0)))

        objectName: "logBox"
        Layout.fillWidth: true
        visible: logModel.count > 0
        implicitHeight: rows * rowHeight + 12
        radius: 6
        antialiasing: true
        color: Theme.subtleFill
        border.width: 1
        border.color: Theme.border

        ListView {
            id: lines

            // Scrolls to rows, and sideways by characters: to the nearest position that is whole.
            function scrollBy(dx, dy) {
                const maxY = Math.max(originY, originY + contentHeight - height)
                const y = contentY - originY + dy
                contentY = originY + Math.max(0, Math.min(maxY - originY, Math.round(y / logBox.rowHeight) * logBox.rowHeight))
                contentX = Math.max(0, Math.min(contentWidth - width, contentX + dx))
                section.stickToEnd = atYEnd
            }

            function showRow(row) {
                positionViewAtIndex(row, ListView.Contain)
                section.stickToEnd = atYEnd
            }

            objectName: "logLines"
            anchors.fill: parent
            anchors.margins: 6
            clip: true
            model: logModel
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.AutoFlickIfNeeded
            snapMode: ListView.SnapToItem
            // As wide as the widest line, the rows made so far and the model's count of characters.
            contentWidth: Math.max(width, logModel.widestLine * mono.averageCharacterWidth + 8, widestRow)
            property real widestRow: 0
            cacheBuffer: 120
            reuseItems: true
            GeistScrollBar {
                flickable: lines
                Accessible.name: "Build Log"
            }
            onMovementEnded: section.stickToEnd = atYEnd
            onContentHeightChanged: if (section.stickToEnd && !moving) Qt.callLater(section.scrollToEnd)

            // The wheel moves whole rows (three a notch), and sideways with Shift or a sideways wheel.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.NoButton
                z: 2
                onWheel: wheel => {
                    let dy = wheel.pixelDelta.y !== 0 ? wheel.pixelDelta.y : wheel.angleDelta.y / 120 * 3 * logBox.rowHeight
                    let dx = wheel.pixelDelta.x !== 0 ? wheel.pixelDelta.x : wheel.angleDelta.x / 120 * 6 * mono.averageCharacterWidth
                    if (wheel.modifiers & Qt.ShiftModifier) {
                        dx = dx !== 0 ? dx : dy * 2
                        dy = 0
                    }
                    lines.scrollBy(-dx, -dy)
                    wheel.accepted = true
                }
            }

            header: Text {
                objectName: "loadEarlier"
                visible: logModel.hasEarlier
                height: visible ? logBox.rowHeight : 0
                verticalAlignment: Text.AlignVCenter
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
                required property int index
                required property string line
                required property string kind

                objectName: "logLine"
                width: Math.max(ListView.view.contentWidth, implicitWidth)
                height: logBox.rowHeight
                text: line
                readOnly: true
                selectByMouse: true
                persistentSelection: false
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.NoWrap
                font.family: mono.font.family
                font.pixelSize: mono.font.pixelSize
                font.weight: kind === "command" ? Font.DemiBold : Font.Normal
                color: kind === "error" ? Theme.errorRed : kind === "warning" ? Theme.warningAmber
                     : kind === "note" ? Theme.tertiaryText : Theme.primaryText
                selectionColor: Theme.accentBlue
                selectedTextColor: "white"
                // The whole log is one text object (logText below); a row is not another.
                Accessible.ignored: true
                onImplicitWidthChanged: if (implicitWidth > ListView.view.widestRow) ListView.view.widestRow = implicitWidth

                // The caret's row, while the log has the keyboard.
                Rectangle {
                    z: -1
                    anchors.fill: parent
                    visible: logText.activeFocus && index === access.cursorLine
                    color: Theme.accentBlue
                    opacity: 0.16
                }
            }
        }

        // Where the rows are scrolled sideways: a thin thumb in the bottom padding, draggable.
        Item {
            objectName: "logSideways"
            visible: lines.contentWidth > lines.width + 0.5
            x: 6
            width: lines.width
            anchors.bottom: parent.bottom
            height: 6

            Rectangle {
                width: Math.max(16, parent.width * lines.width / lines.contentWidth)
                x: (parent.width - width) * lines.contentX / Math.max(1, lines.contentWidth - lines.width)
                y: 1
                height: 3
                radius: 1.5
                color: Theme.tertiaryText
                opacity: lines.movingHorizontally || sideways.containsMouse || sideways.pressed ? 0.9 : 0.45
            }
            MouseArea {
                id: sideways

                anchors.fill: parent
                hoverEnabled: true
                preventStealing: true
                onPositionChanged: mouse => {
                    if (pressed)
                        lines.contentX = Math.max(0, Math.min(lines.contentWidth - lines.width,
                            mouse.x / width * lines.contentWidth - lines.width / 2))
                }
            }
        }

        // The log as a screen reader reads it, and where the keyboard moves through it by line.
        Item {
            id: logText

            objectName: "logText"
            anchors.fill: parent
            activeFocusOnTab: true
            Accessible.ignored: InView.hidden

            Keys.onUpPressed: access.cursorLine -= 1
            Keys.onDownPressed: access.cursorLine += 1
            Keys.onPressed: event => {
                const page = Math.max(1, logBox.rows - 1)
                if (event.key === Qt.Key_PageUp)
                    access.cursorLine -= page
                else if (event.key === Qt.Key_PageDown)
                    access.cursorLine += page
                else if (event.key === Qt.Key_Home)
                    access.cursorLine = 0
                else if (event.key === Qt.Key_End)
                    access.cursorLine = logModel.count - 1
                else if (event.key === Qt.Key_Left)
                    lines.scrollBy(-8 * mono.averageCharacterWidth, 0)
                else if (event.key === Qt.Key_Right)
                    lines.scrollBy(8 * mono.averageCharacterWidth, 0)
                else
                    return
                event.accepted = true
            }
            // The caret starts on the top row in view, where a reader would.
            onActiveFocusChanged: {
                if (!activeFocus)
                    return
                const top = Math.max(0, lines.indexAt(0, lines.contentY + logBox.rowHeight / 2))
                if (access.cursorLine < top || access.cursorLine >= top + logBox.rows)
                    access.cursorLine = top
                lines.showRow(access.cursorLine)
            }

            FocusRing {
                controlRadius: 6
            }

            BuildLogAccessibility {
                id: access

                target: logText
                model: logModel
                view: lines
                name: "Build Log"
                errorColor: Theme.errorRed
                warningColor: Theme.warningAmber
                onCursorLineChanged: if (logText.activeFocus) lines.showRow(cursorLine)
                onShowLine: line => lines.showRow(line)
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
