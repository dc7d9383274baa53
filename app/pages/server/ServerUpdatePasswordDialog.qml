import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// Changes the user's password on a server: old password (the stored one), new password and its
// confirmation. Different new texts show "Passwords do not match" under both and send nothing; a
// change the server accepted is stored, toasted, and closes the dialog. A press beside the dialog
// does nothing; while the change runs a loading cover lies over the whole dialog.
ServerDialogFrame {
    id: dialog
    objectName: "serverUpdatePasswordDialog"

    property var serverId: null

    title: S.updatePassword
    confirmText: S.confirm
    closeOnOutside: false
    busy: passwordCubit.running
    busyCoversButtons: true

    // Held in a property: the frame's default property is typed for items, not holders.
    readonly property ServerUpdatePasswordCubit passwordHolder: ServerUpdatePasswordCubit {
        id: passwordCubit
        onSucceeded: if (dialog.opened) dialog.close()
    }
    ServerRecord { id: record; serverId: dialog.serverId !== null ? dialog.serverId : -1 }

    Component.onCompleted: oldField.text = record.password
    onOpened: newField.forceActiveFocus()
    onConfirmed: dialog.submit()

    function submit() {
        if (passwordCubit.running)
            return
        passwordCubit.confirm(dialog.serverId, oldField.text, newField.text, confirmField.text)
    }

    T.ScrollView {
        id: scrollView
        width: parent.width
        height: Math.min(form.implicitHeight, (dialog.parent ? dialog.parent.height : 600) - 200)
        implicitHeight: height
        contentWidth: width
        clip: true
        T.ScrollBar.vertical: FluScrollBar {
            parent: scrollView
            x: scrollView.width - width
            height: scrollView.height
        }

        ColumnLayout {
            id: form
            width: parent.width - 40
            x: 20
            spacing: 4

            FluText { text: S.oldPassword; font: FluTextStyle.BodyStrong }
            PasswordTextFormBox {
                id: oldField
                objectName: "oldPasswordField"
                Layout.fillWidth: true
                Accessible.name: S.oldPassword
                onSubmitted: newField.forceActiveFocus(Qt.TabFocusReason)
            }
            FluText { Layout.topMargin: 4; text: S.newPassword; font: FluTextStyle.BodyStrong }
            PasswordTextFormBox {
                id: newField
                objectName: "newPasswordField"
                Layout.fillWidth: true
                Accessible.name: S.newPassword
                onSubmitted: confirmField.forceActiveFocus(Qt.TabFocusReason)
            }
            FluFieldError { objectName: "newPasswordError"; Layout.fillWidth: true; text: passwordCubit.mismatchError }
            FluText { Layout.topMargin: 4; text: S.confirmNewPassword; font: FluTextStyle.BodyStrong }
            PasswordTextFormBox {
                id: confirmField
                objectName: "confirmPasswordField"
                Layout.fillWidth: true
                Accessible.name: S.confirmNewPassword
                onSubmitted: dialog.submit()
            }
            FluFieldError { objectName: "confirmPasswordError"; Layout.fillWidth: true; text: passwordCubit.mismatchError }
        }
    }
}
