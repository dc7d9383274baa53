import QtQuick
import QtQuick.Layouts
import QtQuick.Dialogs
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The backup section: the WebDAV target, whether settings go into backups, and backup / restore
// through a local file or WebDAV. The WebDAV operations run under a modal loading indicator that
// cannot be dismissed.
SettingsExpander {
    id: section
    required property SettingsView settings
    required property SettingsPageState page

    objectName: "backupSection"
    iconSource: 0xE864
    title: S.backupAndRestore
    description: S.backupAndRestoreDescription

    SettingsBackupItemState {
        id: backup
        onSaveFileRequested: (suggestedName) => {
            // The folder listed is the folder proposed, and it exists.
            saveDialog.currentFolder = section.page.suggestedFolderUrl()
            saveDialog.selectedFile = section.page.suggestedFileUrl(suggestedName)
            saveDialog.open()
        }
    }

    SimpleSettingsItem {
        objectName: "webDAVConfigRow"
        insetLeft: 48
        title: S.webDAVConfig
        description: S.webDAVConfigDescription
        tappable: true
        onTapped: webDAVDialog.open()
    }
    SwitchSettingsItem {
        objectName: "backupSettingsRow"
        insetLeft: 48
        title: S.backupSettings
        description: S.backupSettingsDescription
        value: section.settings.values.backupSettings
        onChangeRequested: section.settings.values.setBackupSettings(requested)
    }
    SimpleSettingsItem {
        objectName: "backupToLocalRow"
        insetLeft: 48
        title: S.backupToLocal
        description: S.backupToLocalDescription
        tappable: true
        onTapped: warning.ask(S.backupToLocalWaring, () => backup.backupToLocal())
    }
    SimpleSettingsItem {
        objectName: "restoreFromLocalRow"
        insetLeft: 48
        title: S.restoreFromLocal
        description: S.restoreFromLocalDescription
        tappable: true
        onTapped: openDialog.open()
    }
    SimpleSettingsItem {
        objectName: "backupToWebDAVRow"
        insetLeft: 48
        title: S.backupToWebDAV
        description: S.backupToWebDAVDescription
        tappable: true
        onTapped: warning.ask(S.backupToWebDAVWaring, () => backup.backupToWebDAV())
    }
    SimpleSettingsItem {
        objectName: "restoreFromWebDAVRow"
        insetLeft: 48
        title: S.restoreFromWebDAV
        description: S.restoreFromWebDAVDescription
        tappable: true
        onTapped: warning.ask(S.restoreWaring, () => backup.restoreFromWebDAV())
    }

    FileDialog {
        id: saveDialog
        objectName: "backupSaveDialog"
        // Where the platform has no dialog of its own, this one is drawn in the window the section
        // is in, also when the section was made before it was shown there.
        parentWindow: section.Window.window
        fileMode: FileDialog.SaveFile
        title: S.backupToLocal
        acceptLabel: S.save
        rejectLabel: S.cancel
        onAccepted: backup.saveFileChosen(selectedFile)
        onRejected: backup.saveFileCancelled()
    }
    FileDialog {
        id: openDialog
        objectName: "backupOpenDialog"
        parentWindow: section.Window.window
        fileMode: FileDialog.OpenFile
        onAccepted: {
            const file = selectedFile
            if (section.page.localPath(file) === "")
                return
            warning.ask(S.restoreWaring, () => backup.restoreFromLocal(file))
        }
    }

    SettingsDialog {
        id: warning
        objectName: "backupWarningDialog"
        title: S.warning
        property var action: null
        function ask(text, next) {
            message = text
            action = next
            open()
        }
        onPositiveClicked: {
            const next = action
            action = null
            if (next)
                next()
        }
        onNegativeClicked: action = null
    }

    SettingsDialog {
        id: webDAVDialog
        objectName: "webDAVDialog"
        title: S.webDAVConfig
        dismiss: SettingsDialog.Dismiss.TwoStep
        Component.onCompleted: webDAVDialog["onPositiveClickListener"] = function() {
            const form = bodyItem
            const error = backup.webDAVAddressError(form.url)
            form.error = error
            if (error !== "")
                return
            backup.saveWebDAVConfig(form.url, form.user, form.password, form.filePath)
            close()
        }
        body: Component {
            ColumnLayout {
                readonly property Item focusTarget: urlBox
                readonly property alias url: urlBox.text
                readonly property alias user: userBox.text
                readonly property alias password: passwordBox.text
                readonly property alias filePath: pathBox.text
                property alias error: errorLine.text
                spacing: 8
                FluText { text: S.webDAVServerAddress; textFormat: Text.PlainText }
                FluTextBox {
                    id: urlBox
                    objectName: "webDAVUrl"
                    Layout.fillWidth: true
                    maximumLength: 100
                    placeholderText: S.webDAVServerAddress
                    text: backup.webDAVUrl
                }
                FluFieldError { id: errorLine; objectName: "webDAVUrlError"; Layout.fillWidth: true }
                FluText { text: S.webDAVUser; textFormat: Text.PlainText }
                FluTextBox {
                    id: userBox
                    objectName: "webDAVUser"
                    Layout.fillWidth: true
                    maximumLength: 100
                    placeholderText: S.webDAVUser
                    text: backup.webDAVUser
                }
                FluText { text: S.webDAVPassword; textFormat: Text.PlainText }
                PasswordTextFormBox {
                    id: passwordBox
                    objectName: "webDAVPassword"
                    Layout.fillWidth: true
                    placeholderText: S.webDAVPassword
                    text: backup.webDAVPassword
                }
                FluText { text: S.webDAVFilePath; textFormat: Text.PlainText }
                FluTextBox {
                    id: pathBox
                    objectName: "webDAVFilePath"
                    Layout.fillWidth: true
                    maximumLength: 100
                    placeholderText: S.webDAVFilePath
                    text: backup.webDAVFilePath
                }
            }
        }
    }

    SettingsLoadingDialog {
        objectName: "backupLoadingDialog"
        title: S.backupAndRestore
        shown: backup.loadingVisible
    }
}
