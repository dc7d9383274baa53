import QtQuick
import QtTest
import Zelvo.Fluent

// The controls the settings screen takes from the module: the multi-line text box and the colour
// picker.
Item {
    id: root
    width: 500
    height: 600

    Component {
        id: multilineComponent
        FluMultilineTextBox { width: 300; maximumLength: 10; placeholderText: "Words" }
    }
    Component {
        id: pickerComponent
        FluColorPicker { width: 320 }
    }
    SignalSpy { id: edits; signalName: "colorEdited" }

    TestCase {
        name: "SettingsControls"
        when: windowShown

        function findNamed(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findNamed(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function test_multilineKeepsLinesAndCapsLength() {
            const box = createTemporaryObject(multilineComponent, root)
            box.text = "one\ntwo"
            compare(box.text, "one\ntwo")
            box.text = "0123456789abc"
            compare(box.text, "0123456789")
            compare(box.textArea.Accessible.name, "Words")
        }

        function test_pickerHexGivesTheColour_data() {
            return [
                { tag: "opaque red", hex: "#FFFF0000", r: 1, g: 0, b: 0, a: 1 },
                { tag: "half green", hex: "#7F00FF00", r: 0, g: 1, b: 0, a: 127 / 255 },
                { tag: "six digits keep alpha", hex: "#0000FF", r: 0, g: 0, b: 1, a: 1 },
            ]
        }
        function test_pickerHexGivesTheColour(data) {
            const picker = createTemporaryObject(pickerComponent, root, { color: "#FFFFFFFF" })
            edits.target = picker
            edits.clear()
            const hex = findNamed(picker, "colorPickerHex")
            hex.text = data.hex
            hex.editingFinished()
            compare(edits.count, 1)
            fuzzyCompare(picker.color.r, data.r, 0.002)
            fuzzyCompare(picker.color.g, data.g, 0.002)
            fuzzyCompare(picker.color.b, data.b, 0.002)
            fuzzyCompare(picker.color.a, data.a, 0.002)
        }

        function test_pickerFollowsAColourSetFromOutside() {
            const picker = createTemporaryObject(pickerComponent, root)
            edits.target = picker
            edits.clear()
            picker.color = "#80112233"
            compare(edits.count, 0)
            compare(findNamed(picker, "colorPickerHex").text, "#80112233")
        }
    }
}
