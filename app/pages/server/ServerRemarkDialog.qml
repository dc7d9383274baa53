import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent
import ZelvoApp

// Edits a server's remark: one line of at most 50 characters starting from the current remark.
// Confirm closes with the text as it stands (`finished(text)`, possibly empty); any other close
// gives null. The opener stores the text.
ServerDialogFrame {
    id: dialog
    objectName: "serverRemarkDialog"

    property string remark: ""
    signal finished(var remark)
    property var _result: null

    title: S.updateRemark
    confirmText: S.confirm

    onOpened: remarkField.forceActiveFocus()
    onConfirmed: {
        dialog._result = remarkField.text
        dialog.close()
    }
    onClosed: dialog.finished(dialog._result)

    ColumnLayout {
        width: parent.width
        FluTextBox {
            id: remarkField
            objectName: "remarkField"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            maximumLength: 50
            text: dialog.remark
            Accessible.name: S.updateRemark
        }
    }
}
