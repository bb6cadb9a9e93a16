import QtQuick
import QtQuick.Layouts
import com.quorvane.components
import com.quorvane.views.screens
import com.quorvane.store

// The bar under the header: the team and project pickers on the list page, the back bar over a
// page, cross-fading as the page slides and handing over the pointer half-way.
Item {
    id: bar

    required property DeploymentStore store
    // 0: the list is in front; 1: a page covers it.
    property real progress: 0
    // The deployment whose state the back bar shows; null for none.
    property var deployment: null

    signal back()

    implicitWidth: 380
    implicitHeight: 40

    Item {
        id: pickers

        objectName: "pickersLayer"
        anchors.fill: parent
        opacity: 1 - bar.progress
        // Gone once faded out, so that a screen reader does not find controls nobody can see.
        visible: opacity > 0
        enabled: bar.progress < 0.5

        ProjectSelectorView {
            anchors.fill: parent
            store: bar.store
        }
    }

    Item {
        id: backBar

        objectName: "backBar"
        anchors.fill: parent
        opacity: bar.progress
        visible: opacity > 0
        enabled: bar.progress >= 0.5

        RowLayout {
            anchors { fill: parent; leftMargin: 16; rightMargin: 16 }

            Item {
                objectName: "backButton"
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: backLabel.implicitWidth
                implicitHeight: 40

                activeFocusOnTab: Qt.styleHints.tabFocusBehavior === Qt.TabFocusAllControls

                Accessible.role: Accessible.Button
                Accessible.ignored: InView.hidden
                Accessible.name: "Back"
                Accessible.focusable: activeFocusOnTab
                // The role offers Press already; a handler of Accessible.pressAction would add a second.
                function accessiblePressAction() { bar.back() }

                PressKeys.onActivated: bar.back()

                Row {
                    id: backLabel

                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6

                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.left"
                        size: 12
                        weight: Font.DemiBold
                        color: Theme.primaryText
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Back"
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: Theme.primaryText
                    }
                }

                FocusRing {
                    // The label is the button; the ring goes round it rather than the bar's height.
                    anchors.fill: undefined
                    x: -5
                    y: backLabel.y - 5
                    width: backLabel.width + 10
                    height: backLabel.height + 10
                    controlRadius: 4
                }

                TapHandler {
                    onTapped: bar.back()
                }
            }

            Item {
                Layout.fillWidth: true
            }

            StatusLabel {
                objectName: "backBarStatus"
                Accessible.role: Accessible.StaticText
                Accessible.name: "State"
                Accessible.description: Theme.stateTitle(state)
                Accessible.ignored: InView.hidden
                Layout.alignment: Qt.AlignVCenter
                visible: !!bar.deployment
                state: bar.deployment ? bar.deployment.state : ""
            }
        }
    }
}
