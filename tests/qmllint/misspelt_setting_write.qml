import QtQuick
import ZelvoApp

// qmllint disable unqualified
// A misspelt setter in a settings row's plain handler, with the file-wide switch the sections
// carry: the settings have `setHideResume`.
Item {
    id: root
    property SettingsView settings
    SwitchSettingsItem {
        value: root.settings.values.hideResume
        onChangeRequested: root.settings.values.setHideResum(requested)
    }
}
