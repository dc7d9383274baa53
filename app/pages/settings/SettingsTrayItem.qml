import QtQuick
import Zelvo.Fluent
import ZelvoApp

// "Close to Tray": read by the window at each close request, so a change applies to the next close.
// Offered only while the program's icon is in a tray: without one a hidden window could not be
// brought back, and a close ends the program whatever the setting says.
SwitchSettingsItem {
    id: item
    required property SettingsView settings

    objectName: "closeToTrayRow"
    visible: WindowHelper.canCloseToTray
    iconSource: 0xE30C
    title: S.closeToTray
    description: S.closeToTrayDescription
    value: settings.values.closeToTray
    onChangeRequested: settings.values.setCloseToTray(requested)
}
