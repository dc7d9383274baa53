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

        function messageItems(text) {
            const found = []
            function walk(item) {
                for (let i = 0; i < item.children.length; ++i) {
                    const c = item.children[i]
                    if (c.textFormat !== undefined && c.text === text)
                        found.push(c)
                    walk(c)
                }
            }
            walk(infoBar)
            return found
        }
        function copyButtonOf(item) {
            for (let bar = item; bar; bar = bar.parent) {
                const button = findChild(bar, "copyButton")
                if (button)
                    return button
            }
            return null
        }

        // A message is a few lines, the last one ending in an ellipsis; its whole text (given or
        // its own) is copied by its copy button. A short one has none.
        function test_longMessagesAreAFewLinesAndCopiedWhole_data() {
            let paragraph = ""
            while (paragraph.length < 3000)
                paragraph += "The server could not find the stream it was asked for. "
            return [
                { tag: "a long text", text: paragraph, whole: undefined, copied: paragraph },
                { tag: "many lines", text: "1\n2\n3\n4\n5\n6\n7", whole: undefined, copied: "1\n2\n3\n4\n5\n6\n7" },
                { tag: "a cut text with its whole", text: "cut...", whole: "cut and the rest", copied: "cut and the rest" },
            ]
        }
        function test_longMessagesAreAFewLinesAndCopiedWhole(data) {
            infoBar.showError(data.text, 0, "", data.whole)
            const shown = messageItems(data.text)
            compare(shown.length, 1)
            tryVerify(() => shown[0].lineCount > 0)
            verify(shown[0].lineCount <= infoBar.maxLines, "lines: " + shown[0].lineCount)
            verify(shown[0].height <= infoBar.maxLines * 24, "height: " + shown[0].height)
            const copy = copyButtonOf(shown[0])
            verify(copy !== null)
            verify(copy.visible)
            mouseClick(copy)
            const sink = createTemporaryQmlObject("import QtQuick; TextEdit { textFormat: TextEdit.PlainText }", root)
            sink.paste()
            compare(sink.text, data.copied)
        }

        function test_shortMessagesHaveNoCopyButton() {
            infoBar.showInfo("Synced", 0)
            const shown = messageItems("Synced")
            compare(shown.length, 1)
            compare(copyButtonOf(shown[0]).visible, false)
        }
    }
}
