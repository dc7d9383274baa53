import QtQuick
import QtTest
import Zelvo.Fluent

// Every control can be reached with Tab and worked with the keyboard.
Item {
    id: root
    width: 600
    height: 300

    property int clicks: 0

    Row {
        spacing: 8
        FluButton { id: plain; text: "Plain"; onClicked: root.clicks += 1 }
        FluFilledButton { id: filled; text: "Filled"; onClicked: root.clicks += 10 }
        FluIconButton { id: icon; iconSource: FluentIcons.Settings; onClicked: root.clicks += 100 }
        FluToggleSwitch { id: toggle; text: "Bold" }
        FluTextBox { id: box; width: 120 }
        FluSpinBox { id: spin; value: 5 }
    }

    TestCase {
        name: "Keyboard"
        when: windowShown

        function test_tabOrderAndActivation() {
            plain.forceActiveFocus(Qt.TabFocusReason)
            const order = [plain, filled, icon, toggle, box]
            for (let i = 0; i < order.length; ++i) {
                verify(order[i].activeFocus, "focus on entry " + i)
                if (i < 3) {
                    keyClick(Qt.Key_Space)
                }
                if (i === 3) {
                    keyClick(Qt.Key_Space)
                    verify(toggle.checked)
                }
                keyClick(Qt.Key_Tab)
            }
            compare(root.clicks, 111)
        }

        function test_spinBoxKeys() {
            spin.forceActiveFocus()
            keyClick(Qt.Key_Up)
            compare(spin.value, 6)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(spin.value, 4)
        }
    }
}
