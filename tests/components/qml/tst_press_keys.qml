import QtQuick
import QtTest
import com.quorvane.components

// PressKeys: which keys press a control, that a held key presses once unless told to repeat, and
// that keys it does not take go on to the control's owner.
Item {
    id: scene

    width: 200
    height: 100

    Component {
        id: ownerComponent

        // An owner that takes every key its control leaves.
        Item {
            property alias control: pressable
            property alias keys: pressable.keys
            property alias repeats: pressable.repeats
            property int keysSeen: 0

            width: 200
            height: 40
            Keys.onPressed: event => {
                keysSeen += 1
                event.accepted = true
            }

            Item {
                id: pressable

                property int keys: PressKeys.Space | PressKeys.Return | PressKeys.Enter
                property bool repeats: false
                property int presses: 0

                width: 100
                height: 40
                activeFocusOnTab: true
                PressKeys.keys: keys
                PressKeys.repeats: repeats
                PressKeys.onActivated: presses += 1
            }
        }
    }

    TestCase {
        name: "PressKeys"
        when: windowShown

        function test_keys_data() {
            const all = PressKeys.Space | PressKeys.Return | PressKeys.Enter
            return [
                { tag: "Space", keys: all, key: Qt.Key_Space, presses: 1 },
                { tag: "Return", keys: all, key: Qt.Key_Return, presses: 1 },
                { tag: "Enter", keys: all, key: Qt.Key_Enter, presses: 1 },
                { tag: "another key", keys: all, key: Qt.Key_A, presses: 0 },
                { tag: "Return to a switch", keys: PressKeys.Space, key: Qt.Key_Return, presses: 0 },
                { tag: "Space to a switch", keys: PressKeys.Space, key: Qt.Key_Space, presses: 1 },
                { tag: "Enter to a menu", keys: PressKeys.Space | PressKeys.Return, key: Qt.Key_Enter, presses: 0 },
            ]
        }

        // A key that presses is the control's; any other reaches the owner.
        function test_keys(data) {
            const owner = createTemporaryObject(ownerComponent, scene, { keys: data.keys })
            verify(owner)
            owner.control.forceActiveFocus()
            keyClick(data.key)
            compare(owner.control.presses, data.presses)
            compare(owner.keysSeen, data.presses === 0 ? 1 : 0)
        }

        function test_heldKey_data() {
            return [
                { tag: "once", repeats: false, presses: 1 },
                { tag: "at every repeat", repeats: true, presses: 5 },
            ]
        }

        // Four repeats after the first press: none of them reaches the owner either way.
        function test_heldKey(data) {
            const owner = createTemporaryObject(ownerComponent, scene, { repeats: data.repeats })
            verify(owner)
            owner.control.forceActiveFocus()
            appearance.holdKey(owner.control, Qt.Key_Space, 4)
            compare(owner.control.presses, data.presses)
            compare(owner.keysSeen, 0)
        }
    }
}
