import QtQuick
import QtTest
import Zelvo.Fluent

Item {
    id: root
    width: 400
    height: 200

    Component {
        id: boxComponent
        FluAutoSuggestBox { placeholderText: "Search" }
    }

    TestCase {
        name: "FluTextBox"
        when: windowShown

        function childWithText(item, text) {
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i]
                if (c.text === text && c.textFormat !== undefined)
                    return c
                const found = childWithText(c, text)
                if (found)
                    return found
            }
            return null
        }
        function clearButton(box) {
            for (let i = 0; i < box.children.length; ++i) {
                if (box.children[i].iconSource === FluentIcons.Cancel)
                    return box.children[i]
            }
            return null
        }

        function test_placeholderAndClear() {
            const box = createTemporaryObject(boxComponent, root)
            const placeholder = childWithText(box, "Search")
            verify(placeholder)
            verify(placeholder.visible)
            const clear = clearButton(box)
            compare(clear.visible, false)
            box.forceActiveFocus()
            keyClick(Qt.Key_A)
            compare(box.text, "a")
            compare(placeholder.visible, false)
            compare(clear.visible, true, "the clear button shows while text is being edited")
            mouseClick(clear)
            compare(box.text, "")
            verify(placeholder.visible)
        }

        function test_commit_data() {
            return [ { tag: "Return", key: Qt.Key_Return }, { tag: "Enter", key: Qt.Key_Enter } ]
        }
        function test_commit(data) {
            const box = createTemporaryObject(boxComponent, root)
            const committed = []
            box.commit.connect(function(text) { committed.push(text) })
            box.forceActiveFocus()
            keyClick(Qt.Key_X)
            keyClick(data.key)
            compare(committed, ["x"])
        }
    }
}
