import QtQuick
import Zelvo.Fluent
import ZelvoApp

// A password field of at most 100 characters, its text hidden until the eye at its end is pressed.
// The eye never takes keyboard focus, so Tab goes from field to field. Enter emits `submitted`.
// Screen readers name the field by its label (the user's `Accessible.name`, else the placeholder);
// the eye is a toggle named by what it does, checked while the text shows.
FluTextBox {
    id: control

    property bool obscured: true
    // Text colour while the field has no focus.
    property color unfocusedColor: normalColor
    property real innerPadding: 10

    signal submitted(string text)

    maximumLength: 100
    cleanEnabled: false
    echoMode: obscured ? TextInput.Password : TextInput.Normal
    color: !enabled ? disableColor : (activeFocus ? normalColor : unfocusedColor)
    leftPadding: innerPadding
    rightPadding: 48
    implicitHeight: 40
    onAccepted: control.submitted(control.text)

    ZelvoHoverButton {
        id: eye
        objectName: "passwordEye"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 32
        focusPolicy: Qt.NoFocus
        // No message key names it; like the toolkit's own small buttons it stays in English.
        text: qsTr("Show password")
        Accessible.checkable: true
        Accessible.checked: !control.obscured
        onClicked: control.obscured = !control.obscured

        FluIcon {
            objectName: "passwordEyeIcon"
            width: 32
            height: 32
            iconSource: control.obscured ? 0xE8F4 : 0xE8F5
            iconSize: 18
            iconColor: FluTheme.fontSecondaryColor
        }
    }
}
