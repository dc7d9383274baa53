import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent
import ZelvoApp

// "Add Icon": one address. Confirm asks the address's kind with a HEAD request: a picture is added
// as a custom icon, anything else is fetched as an icon pack; either way the dialog then closes (a
// failed pack included). When the HEAD request fails it stays open with the text.
ServerDialogFrame {
    id: dialog
    objectName: "iconAddDialog"

    required property IconPackCubit cubit

    title: S.addIcon
    confirmText: S.confirm
    confirmEnabled: urlField.text !== "" && !cubit.adding
    dialogWidth: 368
    busy: cubit.adding
    busyCoversButtons: true

    onOpened: urlField.forceActiveFocus()
    onClosed: dialog.cubit.addDialogClosed()
    onConfirmed: {
        dialog.clearFieldFocus()
        dialog.cubit.submitAddress(urlField.text)
    }
    Connections {
        target: dialog.cubit // qmllint disable type
        function onAddFinished(close) { if (close && dialog.opened) dialog.close() }
    }

    ColumnLayout {
        width: parent.width
        FluTextBox {
            id: urlField
            objectName: "iconUrlField"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            placeholderText: S.iconUrl
            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
        }
    }
}
