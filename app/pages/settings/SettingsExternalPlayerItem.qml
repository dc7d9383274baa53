import QtQuick
import QtQuick.Dialogs
import Zelvo.Fluent
import ZelvoApp

// The external player section: the switch of the external mpv button and the program's path.
SettingsExpander {
    id: section
    required property SettingsView settings
    required property SettingsPageState page
    readonly property string storedPath: settings.values.externalMpvPath

    objectName: "externalPlayerSection"
    iconSource: 0xE89E
    title: S.externalPlayer
    description: S.externalPlayerDescription

    SwitchSettingsItem {
        objectName: "enableExternalMpvRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.enableExternalMpv
        description: S.enableExternalMpvDescription
        value: section.settings.values.enableExternalMpv
        onChangeRequested: section.settings.values.setEnableExternalMpv(requested)
    }
    SimpleSettingsItem {
        objectName: "externalMpvPathRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.externalMpvPath
        description: section.storedPath ? section.storedPath : S.externalMpvPathDescription
        buttonText: section.storedPath ? S.removeSelection : S.selectFile
        onButtonClicked: {
            if (section.storedPath)
                section.settings.values.setExternalMpvPath("")
            else
                fileDialog.open()
        }
    }
    FileDialog {
        id: fileDialog
        objectName: "externalMpvFileDialog"
        fileMode: FileDialog.OpenFile
        onAccepted: {
            const path = section.page.localPath(selectedFile)
            if (path !== "")
                section.settings.values.setExternalMpvPath(path)
        }
    }
}
