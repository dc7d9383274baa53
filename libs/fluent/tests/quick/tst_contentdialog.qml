import QtQuick
import QtTest
import Zelvo.Fluent

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: dialogComponent
        FluContentDialog {
            title: "Title"
            message: "Message"
        }
    }

    FluButton { id: opener; text: "Open" }

    SignalSpy { id: neutralSpy; signalName: "neutralClicked" }
    SignalSpy { id: negativeSpy; signalName: "negativeClicked" }
    SignalSpy { id: positiveSpy; signalName: "positiveClicked" }

    TestCase {
        name: "FluContentDialog"
        when: windowShown

        function init() {
            FluTheme.animationEnabled = false
            neutralSpy.clear(); negativeSpy.clear(); positiveSpy.clear()
        }

        function openDialog(properties) {
            const dialog = createTemporaryObject(dialogComponent, root, properties || {})
            neutralSpy.target = dialog
            negativeSpy.target = dialog
            positiveSpy.target = dialog
            dialog.open()
            tryCompare(dialog, "opened", true)
            return dialog
        }

        function button(dialog, name) { return findChild(dialog.contentItem, name) }

        // Each flag shows its button; the three slots keep their places, so a lone positive button
        // sits in the right-hand third of the action bar.
        function test_slots_data() {
            return [
                { tag: "default: negative and positive", flags: undefined, neutral: false, negative: true, positive: true },
                { tag: "positive only", flags: FluContentDialogType.PositiveButton, neutral: false, negative: false, positive: true },
                { tag: "all three", flags: FluContentDialogType.NeutralButton | FluContentDialogType.NegativeButton | FluContentDialogType.PositiveButton,
                  neutral: true, negative: true, positive: true },
            ]
        }
        function test_slots(data) {
            const dialog = openDialog(data.flags === undefined ? {} : { buttonFlags: data.flags })
            compare(dialog.width, 400)
            compare(button(dialog, "neutralButton").visible, data.neutral)
            compare(button(dialog, "negativeButton").visible, data.negative)
            compare(button(dialog, "positiveButton").visible, data.positive)
            const bar = findChild(dialog.contentItem, "actionBar")
            const positive = button(dialog, "positiveButton")
            waitForRendering(bar)
            const left = positive.mapToItem(bar, 0, 0).x
            verify(left > bar.width * 2 / 3 - 10, "positive button starts in the last third: " + left)
            fuzzyCompare(left + positive.width, bar.width - 20, 1)
            compare(bar.height, 60)
        }

        // A label longer than its slot's third widens the slot to the label: the whole label shows,
        // the button still ends at the bar's right margin, and the other buttons keep theirs.
        function test_longLabelFits_data() {
            return [
                { tag: "positive alone", flags: FluContentDialogType.PositiveButton },
                { tag: "beside Cancel", flags: FluContentDialogType.NegativeButton | FluContentDialogType.PositiveButton },
            ]
        }
        function test_longLabelFits(data) {
            const dialog = openDialog({ buttonFlags: data.flags, positiveText: "Add Danmaku API URL", negativeText: "Cancel" })
            const bar = findChild(dialog.contentItem, "actionBar")
            const positive = button(dialog, "positiveButton")
            waitForRendering(positive)
            verify(!positive.contentItem.truncated, "the label is cut at " + positive.width)
            fuzzyCompare(positive.width, positive.implicitWidth, 1)   // no wider than the label needs
            fuzzyCompare(positive.mapToItem(bar, 0, 0).x + positive.width, bar.width - 20, 1)
            const negative = button(dialog, "negativeButton")
            if (negative.visible)
                verify(!negative.contentItem.truncated, "Cancel is cut at " + negative.width)
        }

        // Without a listener a button emits its signal and closes; with one, only the listener runs.
        function test_clicks_data() {
            return [
                { tag: "neutral", name: "neutralButton", spy: neutralSpy, listener: "onNeutralClickListener" },
                { tag: "negative", name: "negativeButton", spy: negativeSpy, listener: "onNegativeClickListener" },
                { tag: "positive", name: "positiveButton", spy: positiveSpy, listener: "onPositiveClickListener" },
            ]
        }
        function test_clicks(data) {
            const flags = FluContentDialogType.NeutralButton | FluContentDialogType.NegativeButton | FluContentDialogType.PositiveButton
            let dialog = openDialog({ buttonFlags: flags })
            mouseClick(button(dialog, data.name))
            compare(data.spy.count, 1)
            tryCompare(dialog, "visible", false)

            let calls = 0
            const props = { buttonFlags: flags }
            dialog = openDialog(props)
            dialog[data.listener] = function() { ++calls }
            mouseClick(button(dialog, data.name))
            compare(calls, 1)
            compare(data.spy.count, 1)
            compare(dialog.visible, true)
        }

        // Escape and a press beside the dialog are its negative button (Cancel): the signal, or the
        // listener that keeps it open. A dialog without one, or whose own rule turns this off,
        // stays until a button is pressed.
        function test_dismissIsTheNegativeButton_data() {
            const rows = []
            for (const how of ["Escape", "a press beside it"]) {
                rows.push({ tag: "Cancel and OK, " + how, how: how, properties: {}, closes: true })
                rows.push({ tag: "OK only, " + how, how: how,
                            properties: { buttonFlags: FluContentDialogType.PositiveButton }, closes: false })
                rows.push({ tag: "its own rule, " + how, how: how, properties: { dismissAsNegative: false }, closes: false })
                rows.push({ tag: "Cancel's listener, " + how, how: how, properties: {}, listener: true, closes: false })
            }
            return rows
        }
        function test_dismissIsTheNegativeButton(data) {
            const dialog = openDialog(data.properties)
            let calls = 0
            if (data.listener)
                dialog.onNegativeClickListener = function() { ++calls }
            if (data.how === "Escape")
                keyClick(Qt.Key_Escape)
            else
                mouseClick(root, 10, 10)
            if (data.closes) {
                tryCompare(dialog, "visible", false)
                compare(negativeSpy.count, 1)
            } else {
                wait(50)
                compare(dialog.visible, true)
                compare(negativeSpy.count, 0)
            }
            compare(calls, data.listener ? 1 : 0)
            compare(positiveSpy.count, 0)
        }

        // Closed by a key or a button, the dialog gives the keyboard focus back to what had it.
        function test_focusGoesBack_data() {
            return [
                { tag: "Escape", key: Qt.Key_Escape },
                { tag: "Space on OK", button: "positiveButton", key: Qt.Key_Space }
            ]
        }
        function test_focusGoesBack(data) {
            opener.forceActiveFocus(Qt.TabFocusReason)
            const dialog = openDialog({})
            verify(!opener.activeFocus)
            if (data.button)
                button(dialog, data.button).forceActiveFocus(Qt.TabFocusReason)
            keyClick(data.key)
            tryCompare(dialog, "visible", false)
            verify(opener.activeFocus, "the focus is on " + opener.Window.activeFocusItem)
        }

        // The message area keeps its 100 px whether the message is empty or long; a long one scrolls.
        function test_messageArea() {
            let dialog = openDialog({ message: "" })
            const area = findChild(dialog.contentItem, "messageArea")
            compare(area.height, 100)
            dialog.close()
            dialog = openDialog({ message: "line\n".repeat(60) })
            const longArea = findChild(dialog.contentItem, "messageArea")
            compare(longArea.height, 100)
            verify(longArea.contentHeight > 100)
        }
    }
}
