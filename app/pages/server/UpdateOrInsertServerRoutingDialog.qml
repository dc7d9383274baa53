import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent
import ZelvoApp

// Adds an alternative address of a server (`adding`) or edits one (or the main address): name,
// address, port and path, placeholders instead of labels. Confirm checks the address and emits
// `submitted(id, name, url)` with the assembled address; the routing dialog saves it and closes
// this one. A close request first only takes the focus from the focused field.
ServerDialogFrame {
    id: dialog
    objectName: "routingEditDialog"

    property bool adding: true
    property string routingId: ""
    property string routingName: ""
    property string routingUrl: ""
    // The address handed on is being saved: Confirm waits (the routing dialog closes this one).
    property bool saving: false
    // Handed on and saved: the dialog is closing (it fades out) and takes no second confirm, such
    // as the second click of a double click.
    property bool saved: false

    signal submitted(string id, string name, string url)

    title: adding ? S.addServerRouting : S.editServerRouting
    confirmText: S.confirm
    confirmEnabled: !saving && !saved

    ServerAddressEntry { id: entry }

    Component.onCompleted: {
        if (!dialog.adding) {
            entry.prefill(dialog.routingUrl)
            nameField.text = dialog.routingName
        }
    }
    onOpened: nameField.forceActiveFocus()
    onClosed: entry.open = false
    onConfirmed: dialog.invokeCallback()

    function invokeCallback() {
        if (dialog.saving || dialog.saved || !entry.validate())
            return
        dialog.submitted(dialog.routingId, nameField.text, entry.assembledUrl())
    }

    ColumnLayout {
        width: parent.width
        spacing: 4
        FluTextBox {
            id: nameField
            objectName: "routingNameField"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            placeholderText: S.name
            maximumLength: 50
            Keys.onReturnPressed: addressFields.addressField.forceActiveFocus(Qt.TabFocusReason)
            Keys.onEnterPressed: addressFields.addressField.forceActiveFocus(Qt.TabFocusReason)
        }
        ServerAddressFields {
            id: addressFields
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 4
            labelled: false
            entry: entry
            onPathCommitted: dialog.invokeCallback()
        }
    }
}
