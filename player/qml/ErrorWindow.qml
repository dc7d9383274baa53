import QtQuick
import QtQuick.Window
import Zelvo.Fluent

// The player's error window: the message in a dialog with one button, which ends the program.
// Main.qml makes it by address when an error is to be shown, so that the dialog's types are not
// compiled on the way to the first picture.
Window {
    id: errorWin

    property string errMessage: ""
    // The program is on its way out (OK was pressed, or the window was closed).
    property bool _quitting: false

    // A dialog of the player's window (Main.qml makes it with that window as its parent): the
    // window manager keeps it above the player, also one kept on top, and it opens over it.
    flags: Qt.Dialog | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    color: "transparent"
    width: errorDialog.implicitWidth
    height: errorDialog.implicitHeight
    visible: false

    // Placed by the window manager, over the player it is transient for: Qt's idea of the player's
    // place can still be its first one (0,0) when the window manager has put it elsewhere.
    Component.onCompleted: errorWin.visible = true

    // Closed by the window manager (Alt+F4, the task bar's close) rather than by its button: the
    // program ends all the same, since behind the error there is nothing left to play. Once the
    // close is over; a close that the quit itself makes changes nothing.
    onClosing: {
        if (!errorWin._quitting) {
            errorWin._quitting = true
            Qt.callLater(Qt.quit) // qmllint disable type
        }
    }

    ZelvoContentDialog {
        id: errorDialog
        title: qsTr("Error")
        message: errorWin.errMessage
        buttonFlags: FluContentDialogType.PositiveButton
        positiveText: qsTr("OK")
        onPositiveClicked: {
            errorWin._quitting = true
            Qt.quit()
        }
        Component.onCompleted: open()
    }
}
