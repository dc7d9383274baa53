import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// A one-line text field with an optional leading glyph and a clear button while it holds text and
// has focus. Enter and Return emit `commit` with the text.
T.TextField {
    id: control

    signal commit(string text)

    property bool disabled: false
    property int iconSource: 0
    property bool cleanEnabled: true
    property string clearText: qsTr("Clear")
    property color normalColor: FluTheme.dark ? Qt.rgba(1, 1, 1, 1) : Qt.rgba(27 / 255, 27 / 255, 27 / 255, 1)
    property color disableColor: FluTheme.dark ? Qt.rgba(131 / 255, 131 / 255, 131 / 255, 1) : Qt.rgba(160 / 255, 160 / 255, 160 / 255, 1)
    property color placeholderNormalColor: FluTheme.dark ? Qt.rgba(210 / 255, 210 / 255, 210 / 255, 1) : Qt.rgba(96 / 255, 96 / 255, 96 / 255, 1)
    property Component backgroundComponent: FluTextBoxBackground { inputItem: control }

    hoverEnabled: true
    enabled: !disabled
    font: FluTextStyle.Body
    color: enabled ? normalColor : disableColor
    placeholderTextColor: enabled ? placeholderNormalColor : disableColor
    selectionColor: FluTools.withOpacity(FluTheme.primaryColor, 0.5)
    selectedTextColor: color
    selectByMouse: true
    renderType: FluTheme.nativeText ? Text.NativeRendering : Text.QtRendering
    verticalAlignment: TextInput.AlignVCenter
    leftPadding: iconSource > 0 ? 34 : 10
    rightPadding: clearButton.visible ? 36 : 10
    implicitWidth: 240
    implicitHeight: 32
    // Screen readers name the field by its placeholder, unless the field has a label of its own (a
    // form sets `Accessible.name` to the label above the field), and read the text as its value. A
    // hidden text (a password) never goes onto the accessibility bus: not as the name, not as the
    // description, not as the text.
    readonly property bool _hiddenText: echoMode === TextInput.Password || echoMode === TextInput.PasswordEchoOnEdit
                                        || echoMode === TextInput.NoEcho
    Accessible.role: Accessible.EditableText
    Accessible.name: control.placeholderText !== "" ? control.placeholderText : (control._hiddenText ? "" : control.text)
    Accessible.description: control.placeholderText !== "" && !control._hiddenText ? control.text : ""
    // Qt 6.4 hands a screen reader a hidden field's `text` as the field's text (its text interface
    // reads the item's `text`) and drops its name (a text field sets `Accessible.passwordEdit` once
    // the bus is in use, and the name of such a field reads as empty). So:
    // - the field stays unmarked: the bridge still calls it a password field, as Qt sees the hidden
    //   text itself, and its name stays;
    Accessible.onPasswordEditChanged: if (Accessible.passwordEdit) Accessible.passwordEdit = false
    // - the text a screen reader reads is what the field shows (the mask characters of a hidden
    //   text): Qt reads a field's text from its `textDocument` when it has one, and that is the
    //   document of this mirror of the shown text. Declared here so that it exists before anything
    //   asks the field for its text.
    property alias textDocument: _shownText.textDocument
    TextEdit {
        id: _shownText
        visible: false
        enabled: false
        text: control.displayText
        textFormat: TextEdit.PlainText
        Accessible.ignored: true
    }

    background: Loader {
        sourceComponent: control.backgroundComponent
    }

    Keys.onEnterPressed: (event) => { control.commit(control.text); event.accepted = false }
    Keys.onReturnPressed: (event) => { control.commit(control.text); event.accepted = false }

    // Templates draw no placeholder of their own.
    Text {
        Accessible.ignored: true
        x: control.leftPadding
        width: control.width - control.leftPadding - control.rightPadding
        anchors.verticalCenter: parent.verticalCenter
        visible: control.text === "" && control.preeditText === ""
        text: control.placeholderText
        textFormat: Text.PlainText
        font: control.font
        color: control.placeholderTextColor
        elide: Text.ElideRight
        renderType: control.renderType
    }

    FluIcon {
        visible: control.iconSource > 0
        iconSource: control.iconSource
        iconSize: 16
        iconColor: control.placeholderTextColor
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
    }

    FluIconButton {
        id: clearButton
        visible: control.cleanEnabled && control.text !== "" && control.activeFocus && !control.readOnly
        iconSource: FluentIcons.Cancel
        iconSize: 12
        width: 28
        height: 22
        focusPolicy: Qt.NoFocus
        text: control.clearText
        tooltipEnabled: false
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        onClicked: control.clear()
    }
}
