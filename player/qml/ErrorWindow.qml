import QtQuick
import QtQuick.Window
import Zelvo.Fluent

// The player's error window: the message in a dialog with one button, which ends the program.
// Main.qml makes it by address when an error is to be shown, so that the dialog's types are not
// compiled on the way to the first picture.
Window {
    id: errorWin

    property string errMessage: ""

    flags: Qt.Window | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    color: "transparent"
    width: errorDialog.implicitWidth
    height: errorDialog.implicitHeight
    visible: true

    ZelvoContentDialog {
        id: errorDialog
        title: qsTr("Error")
        message: errorWin.errMessage
        buttonFlags: FluContentDialogType.PositiveButton
        positiveText: qsTr("OK")
        onPositiveClicked: Qt.quit()
        Component.onCompleted: open()
    }
}
