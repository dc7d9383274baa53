import QtQuick
import Zelvo.Fluent
import ZelvoApp

// A hidden-text field of at most 100 characters for the server dialogs. Enter emits `submitted`.
FluTextBox {
    id: control
    signal submitted(string text)
    maximumLength: 100
    cleanEnabled: false
    echoMode: TextInput.Password
    onAccepted: control.submitted(control.text)
}
