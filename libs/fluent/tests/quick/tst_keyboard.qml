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

    property string chosen: ""
    FluMenu {
        id: menu
        FluMenuItem { objectName: "first"; text: "First"; onTriggered: root.chosen = text }
        FluMenuItem { objectName: "hidden"; text: "Hidden"; visible: false; onTriggered: root.chosen = text }
        FluMenuItem { objectName: "disabled"; text: "Disabled"; enabled: false; onTriggered: root.chosen = text }
        FluMenuSeparator {}
        FluMenuItem { objectName: "last"; text: "Last"; onTriggered: root.chosen = text }
    }

    TestCase {
        name: "Keyboard"
        when: windowShown

        // Up and Down step over the entries that show and can be chosen, round from one end to
        // the other (Up first goes to the last); the entry stepped to is highlighted and shows the
        // focus ring; Return chooses it and closes the menu, the focus back where it was.
        function test_menuKeys_data() {
            return [
                { tag: "Up", keys: [Qt.Key_Up], at: "last" },
                { tag: "Down", keys: [Qt.Key_Down], at: "first" },
                { tag: "Up, Up: over the hidden and the disabled ones", keys: [Qt.Key_Up, Qt.Key_Up], at: "first" },
                { tag: "Down, Down", keys: [Qt.Key_Down, Qt.Key_Down], at: "last" },
                { tag: "Down round the end", keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Down], at: "first" },
                { tag: "Up round the start", keys: [Qt.Key_Down, Qt.Key_Up], at: "last" }
            ]
        }
        function test_menuKeys(data) {
            FluTheme.animationEnabled = false
            root.chosen = ""
            plain.forceActiveFocus(Qt.TabFocusReason)
            menu.popup(root, 20, 20)
            tryCompare(menu, "opened", true)
            for (const key of data.keys)
                keyClick(key)
            let at = null
            for (let i = 0; i < menu.count; ++i) {
                const entry = menu.itemAt(i)
                if (entry.highlighted) {
                    verify(at === null, "one entry highlighted")
                    at = entry
                }
            }
            verify(at !== null, "an entry is highlighted")
            compare(at.objectName, data.at)
            verify(at.activeFocus && at.visualFocus, "the highlighted entry has the focus and shows it")
            keyClick(Qt.Key_Return)
            tryCompare(menu, "opened", false)
            compare(root.chosen, data.at === "first" ? "First" : "Last")
            // The focus goes back where it was as the menu opened.
            verify(plain.activeFocus, "the focus is on " + root.Window.activeFocusItem)
        }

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
