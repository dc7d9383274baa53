import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent
import ZelvoApp

// Adds a server (no `serverId`) or edits one: display name, address (address, port, path), user
// name and password. Login checks the address and the user name, logs into the server and stores
// it; the dialog then closes with the server's id (`finished(id)`), or with null when dismissed.
// The title reads "Add Server" in both modes; asked to sign in again (`signInAgain`: the server's
// saved sign-in cannot be read here), it reads "Sign In Again" and the dialog says why.
ServerDialogFrame {
    id: dialog
    objectName: "serverDialog"

    // The server to edit; null or -1 adds one.
    property var serverId: null
    readonly property bool editing: serverId !== null && serverId !== undefined && serverId >= 0
    // Opened because the server's saved sign-in cannot be read (its key is lost or damaged).
    property bool signInAgain: false

    signal finished(var serverId)

    property var _result: null

    title: dialog.signInAgain ? S.signInAgain : S.addServer
    confirmText: S.login
    confirmEnabled: !addCubit.running
    busy: addCubit.running
    dialogWidth: 420
    // Both openers show it as a dialog that one click beside it closes, also while a field has the
    // focus (the address field has it from the start).
    outsideLeavesFieldFirst: false

    // Held in a property: the frame's default property is typed for items, not holders.
    readonly property ServerAddCubit addHolder: ServerAddCubit {
        id: addCubit
        onFinished: (id) => {
            if (!dialog.opened)
                return
            dialog._result = id
            dialog.close()
        }
    }
    ServerAddressEntry { id: entry }
    ServerRecord { id: record; serverId: dialog.editing ? dialog.serverId : -1 }

    Component.onCompleted: {
        if (dialog.editing && record.found) {
            entry.prefill(record.serverUrl)
            displayNameField.text = record.displayName
            usernameField.text = record.username
            passwordField.text = record.password
        }
    }
    // Signing in again, the address and the user are those stored: the password is what is asked.
    onOpened: (dialog.signInAgain && dialog.editing && record.found ? passwordField : addressFields.addressField).forceActiveFocus()
    onClosed: {
        entry.open = false
        dialog.finished(dialog._result)
    }
    onConfirmed: dialog.login()

    function login() {
        if (addCubit.running)
            return
        const addressOk = entry.validate()
        usernameError.text = addCubit.usernameError(usernameField.text)
        if (!addressOk || usernameError.text !== "")
            return
        addCubit.login(displayNameField.text, dialog.editing ? dialog.serverId : -1, passwordField.text,
                       entry.assembledUrl(), usernameField.text)
    }

    ColumnLayout {
        width: parent.width
        spacing: 4

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            spacing: 4

            // Why the user is asked: read out as the dialog opens.
            FluText {
                objectName: "signInAgainReason"
                visible: dialog.signInAgain
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: S.signInAgainReason
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }

            FluText { text: S.displayName; font: FluTextStyle.BodyStrong }
            FluTextBox {
                id: displayNameField
                objectName: "displayNameField"
                Layout.fillWidth: true
                placeholderText: S.serverDisplayNamePlaceholder
                Accessible.name: S.displayName
                maximumLength: 50
                Keys.onReturnPressed: addressFields.addressField.forceActiveFocus(Qt.TabFocusReason)
                Keys.onEnterPressed: addressFields.addressField.forceActiveFocus(Qt.TabFocusReason)
            }

            ServerAddressFields {
                id: addressFields
                Layout.fillWidth: true
                Layout.topMargin: 4
                entry: entry
                onPathCommitted: usernameField.forceActiveFocus(Qt.TabFocusReason)
            }

            FluText { Layout.topMargin: 4; text: S.username; font: FluTextStyle.BodyStrong }
            FluTextBox {
                id: usernameField
                objectName: "usernameField"
                Layout.fillWidth: true
                placeholderText: S.required
                Accessible.name: S.username
                maximumLength: 100
                Keys.onReturnPressed: passwordField.forceActiveFocus(Qt.TabFocusReason)
                Keys.onEnterPressed: passwordField.forceActiveFocus(Qt.TabFocusReason)
            }
            FluFieldError { id: usernameError; objectName: "usernameError"; Layout.fillWidth: true }

            FluText { Layout.topMargin: 4; text: S.password; font: FluTextStyle.BodyStrong }
            PasswordTextFormBox {
                id: passwordField
                objectName: "passwordField"
                Layout.fillWidth: true
                placeholderText: S.optional
                Accessible.name: S.password
                onSubmitted: dialog.login()
            }
        }
    }
}
