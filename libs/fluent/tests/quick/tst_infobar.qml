import QtQuick
import QtTest
import Zelvo.Fluent

Item {
    id: root
    width: 800
    height: 600

    FluInfoBar { id: infoBar; anchors.fill: parent }

    TestCase {
        name: "FluInfoBar"
        when: windowShown

        function cleanup() { infoBar.clearAllInfo() }

        function test_messagesExpire() {
            infoBar.showSuccess("saved", 50)
            infoBar.showError("<b>not bold</b>", 0)
            compare(infoBar.count, 2)
            tryCompare(infoBar, "count", 1)
            // Texts from outside are shown as written, never as markup.
            const texts = []
            function walk(item) {
                for (let i = 0; i < item.children.length; ++i) {
                    const c = item.children[i]
                    if (c.textFormat !== undefined && c.text === "<b>not bold</b>")
                        texts.push(c)
                    walk(c)
                }
            }
            walk(infoBar)
            compare(texts.length, 1)
            compare(texts[0].textFormat, Text.PlainText)
        }
    }
}
