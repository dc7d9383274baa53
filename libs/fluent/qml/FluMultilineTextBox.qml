import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// A text box of several lines that grows with its text up to `maxHeight`, then scrolls. Return adds
// a line. `maximumLength` caps the text (characters typed or pasted beyond it are dropped).
T.ScrollView {
    id: control

    property alias text: area.text
    property alias placeholderText: area.placeholderText
    property alias cursorPosition: area.cursorPosition
    property alias textArea: area
    property int maximumLength: -1
    property bool disabled: false
    property real maxHeight: 200
    property real minHeight: 64

    enabled: !disabled
    implicitWidth: 240
    implicitHeight: Math.max(minHeight, Math.min(maxHeight, area.implicitHeight))
    activeFocusOnTab: false
    Accessible.ignored: true

    function insert(position, text) { area.insert(position, text) }
    function forceActiveFocus() { area.forceActiveFocus() }

    T.ScrollBar.vertical: FluScrollBar {}

    T.TextArea {
        id: area
        objectName: "multilineTextArea"
        wrapMode: Text.Wrap
        font: FluTextStyle.Body
        color: enabled ? (FluTheme.dark ? "#FFFFFF" : Qt.rgba(27 / 255, 27 / 255, 27 / 255, 1))
                       : (FluTheme.dark ? Qt.rgba(131 / 255, 131 / 255, 131 / 255, 1) : Qt.rgba(160 / 255, 160 / 255, 160 / 255, 1))
        placeholderTextColor: FluTheme.dark ? Qt.rgba(210 / 255, 210 / 255, 210 / 255, 1) : Qt.rgba(96 / 255, 96 / 255, 96 / 255, 1)
        selectionColor: FluTools.withOpacity(FluTheme.primaryColor, 0.5)
        selectedTextColor: color
        selectByMouse: true
        textFormat: TextEdit.PlainText
        padding: 8
        leftPadding: 10
        rightPadding: 10
        activeFocusOnTab: true
        renderType: FluTheme.nativeText ? Text.NativeRendering : Text.QtRendering
        Accessible.role: Accessible.EditableText
        Accessible.name: area.placeholderText !== "" ? area.placeholderText : area.text
        Accessible.description: area.placeholderText !== "" ? area.text : ""
        Accessible.multiLine: true
        background: FluTextBoxBackground { inputItem: area }

        onTextChanged: {
            if (control.maximumLength >= 0 && area.length > control.maximumLength) {
                const cursor = Math.min(area.cursorPosition, control.maximumLength)
                area.remove(control.maximumLength, area.length)
                area.cursorPosition = cursor
            }
        }

        Text {
            Accessible.ignored: true
            x: area.leftPadding
            y: area.topPadding
            width: area.width - area.leftPadding - area.rightPadding
            visible: area.text === "" && area.preeditText === ""
            text: area.placeholderText
            textFormat: Text.PlainText
            font: area.font
            color: area.placeholderTextColor
            wrapMode: Text.Wrap
        }
    }
}
