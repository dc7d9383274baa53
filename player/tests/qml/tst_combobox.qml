import QtQuick
import QtTest
import Zelvo.Fluent
import "../../qml"

Item {
    id: root
    width: 400
    height: 300

    Component {
        id: comboComponent
        ZelvoComboBox { width: 200 }
    }
    ListModel {
        id: listModel
        ListElement { name: "first" }
        ListElement { name: "second" }
    }

    TestCase {
        name: "ZelvoComboBox"
        when: windowShown

        function init() { FluTheme.animationEnabled = false; FluTheme.darkMode = FluThemeType.Dark }

        function longList(n) {
            const list = []
            for (let i = 0; i < n; ++i)
                list.push("Entry " + i)
            return list
        }

        // The pop-up is as tall as its list, or the window's height less 38 when the list is longer.
        function test_popupHeight_data() {
            return [ { tag: "short list: full height", count: 3, limited: false },
                     { tag: "long list: window height - 38", count: 200, limited: true } ]
        }
        function test_popupHeight(data) {
            const combo = createTemporaryObject(comboComponent, root, { model: longList(data.count) })
            combo.popup.open()
            tryCompare(combo.popup, "opened", true)
            const list = combo.popup.contentItem
            if (data.limited) {
                compare(combo.popup.height, combo.Window.height - 38)
                verify(list.contentHeight > list.height)
            } else {
                verify(combo.popup.height < combo.Window.height - 38)
                compare(combo.popup.height, list.contentHeight)
            }
            compare(combo.popup.y, combo.height)
            compare(combo.popup.width, combo.width)
        }

        function test_disabled() {
            const combo = createTemporaryObject(comboComponent, root, { model: ["a", "b"], disabled: true })
            compare(combo.enabled, false)
            compare(combo.indicator.opacity, 0.3)
            compare(combo.background.color, combo.disableColor)
            compare(combo.textBox.color, Qt.rgba(131 / 255, 131 / 255, 131 / 255, 1))
            mouseClick(combo)
            wait(50)
            compare(combo.popup.visible, false)
        }

        // Enter in an editable combo box emits commit with the typed text once, before the acceptance.
        function test_editableCommit() {
            const combo = createTemporaryObject(comboComponent, root, { model: ["alpha", "beta"], editable: true })
            const events = []
            combo.commit.connect(function(text) { events.push("commit:" + text) })
            combo.accepted.connect(function() { events.push("accepted") })
            combo.textBox.forceActiveFocus()
            combo.editText = ""
            keyClick(Qt.Key_B); keyClick(Qt.Key_E); keyClick(Qt.Key_T); keyClick(Qt.Key_A)
            keyClick(Qt.Key_Return)
            compare(events, ["commit:beta", "accepted"])
            compare(combo.currentIndex, 1)
        }

        function test_entryTexts_data() {
            return [
                { tag: "array of strings", model: ["one", "two"], role: "", expected: ["one", "two"] },
                { tag: "array of objects with a role", model: [{ label: "x" }, { label: "y" }], role: "label", expected: ["x", "y"] },
                { tag: "list model with a role", model: listModel, role: "name", expected: ["first", "second"] },
            ]
        }
        function test_entryTexts(data) {
            const combo = createTemporaryObject(comboComponent, root, { model: data.model, textRole: data.role })
            combo.popup.open()
            tryCompare(combo.popup, "opened", true)
            const list = combo.popup.contentItem
            tryCompare(list, "count", data.expected.length)
            for (let i = 0; i < data.expected.length; ++i)
                compare(list.itemAtIndex(i).text, data.expected[i])
            compare(combo.displayText, data.expected[0])
        }

        // Choosing an entry closes the list and reports it through activated.
        function test_choose() {
            const combo = createTemporaryObject(comboComponent, root, { model: ["No", "Yes", "Scale"] })
            let activated = -1
            combo.activated.connect(function(index) { activated = index })
            mouseClick(combo)
            tryCompare(combo.popup, "opened", true)
            const list = combo.popup.contentItem
            tryVerify(function() { return list.itemAtIndex(2) !== null })
            mouseClick(list.itemAtIndex(2))
            compare(activated, 2)
            compare(combo.currentIndex, 2)
            tryCompare(combo.popup, "visible", false)
        }
    }
}
