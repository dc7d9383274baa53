import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent
import ZelvoApp

// The three fields of a server address (address, port, path) bound to a ServerAddressEntry: the
// port keeps digits only, and a whole address pasted into the address field is split into the three
// fields one frame later, the focus moving on to Port (and to Path when a path came with it).
// With `labelled` each field has its label above it; else the placeholder shows it. Screen readers
// name each field by that label either way.
ColumnLayout {
    id: fields

    required property ServerAddressEntry entry
    property bool labelled: true
    property string addressPlaceholder: S.serverAddressExample
    readonly property alias addressField: address
    readonly property alias portField: port
    readonly property alias pathField: path
    // Enter in the path field.
    signal pathCommitted()

    spacing: 4

    FluText {
        visible: fields.labelled
        text: S.serverAddress
        font: FluTextStyle.BodyStrong
    }
    FluTextBox {
        id: address
        objectName: "addressField"
        Layout.fillWidth: true
        placeholderText: fields.labelled ? fields.addressPlaceholder : S.serverAddress
        Accessible.name: S.serverAddress
        maximumLength: 200
        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
        Component.onCompleted: { _oldText = fields.entry.address; text = fields.entry.address }

        // The value before the edit under way: text and selection.
        property string _oldText: ""
        property int _oldStart: -1
        property int _oldEnd: -1
        function _remember() {
            if (text !== _oldText)
                return
            _oldStart = selectionStart
            _oldEnd = selectionEnd
        }
        onSelectionStartChanged: _remember()
        onSelectionEndChanged: _remember()
        onCursorPositionChanged: _remember()
        onTextChanged: {
            if (text === _oldText)
                return
            const composing = preeditText !== ""
            const value = fields.entry.formatEdit(_oldText, _oldStart, _oldEnd, text,
                                                  composing ? cursorPosition : -1,
                                                  composing ? cursorPosition + preeditText.length : -1)
            if (value.text !== text) {
                _oldText = value.text
                text = value.text
                select(value.selectionStart, value.selectionEnd)
            }
            _oldText = text
            _oldStart = selectionStart
            _oldEnd = selectionEnd
            fields.entry.address = text
            if (fields.entry.splitPending)
                fields._applyNextFrame()
        }
        Keys.onReturnPressed: port.forceActiveFocus(Qt.TabFocusReason)
        Keys.onEnterPressed: port.forceActiveFocus(Qt.TabFocusReason)
    }
    FluFieldError {
        objectName: "addressError"
        Layout.fillWidth: true
        text: fields.entry.addressError
    }

    FluText {
        visible: fields.labelled
        Layout.topMargin: 4
        text: S.port
        font: FluTextStyle.BodyStrong
    }
    FluTextBox {
        id: port
        objectName: "portField"
        Layout.fillWidth: true
        placeholderText: fields.labelled ? S.optional : S.port
        Accessible.name: S.port
        maximumLength: 5
        inputMethodHints: Qt.ImhDigitsOnly
        validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
        text: fields.entry.port
        onTextChanged: if (text !== fields.entry.port) fields.entry.port = text
        Keys.onReturnPressed: path.forceActiveFocus(Qt.TabFocusReason)
        Keys.onEnterPressed: path.forceActiveFocus(Qt.TabFocusReason)
    }
    FluFieldError {
        objectName: "portError"
        Layout.fillWidth: true
        text: fields.entry.portError
    }

    FluText {
        visible: fields.labelled
        Layout.topMargin: 4
        text: S.path
        font: FluTextStyle.BodyStrong
    }
    FluTextBox {
        id: path
        objectName: "pathField"
        Layout.fillWidth: true
        placeholderText: fields.labelled ? S.optional : S.path
        Accessible.name: S.path
        maximumLength: 200
        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
        text: fields.entry.path
        onTextChanged: if (text !== fields.entry.path) fields.entry.path = text
        Keys.onReturnPressed: fields.pathCommitted()
        Keys.onEnterPressed: fields.pathCommitted()
    }

    Connections {
        target: fields.entry
        function onMoveFocus(steps) {
            const target = steps >= 2 ? path : port
            target.forceActiveFocus(Qt.TabFocusReason)
        }
        function onAddressChanged() {
            if (address.text !== fields.entry.address) {
                address._oldText = fields.entry.address
                address.text = fields.entry.address
            }
        }
    }

    // A split is applied once the frame showing the shortened address has been drawn.
    function _applyNextFrame() {
        const window = address.Window.window
        if (!window) {
            Qt.callLater(() => fields.entry.applyPendingSplit())
            return
        }
        let seen = false
        const step = () => {
            // The first signal ends the frame under way; the next one comes after it was drawn.
            if (!seen) {
                seen = true
                window.update()
                return
            }
            window.afterAnimating.disconnect(step)
            fields.entry.applyPendingSplit()
        }
        window.afterAnimating.connect(step)
        window.update()
    }
}
