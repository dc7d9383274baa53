import QtQuick
import Zelvo.Fluent
import ZelvoApp

// "Close to Tray": read by the window at each close request, so a change applies to the next close.
SwitchSettingsItem {
    id: item
    required property SettingsView settings

    objectName: "closeToTrayRow"
    iconSource: 0xE30C
    title: S.closeToTray
    description: S.closeToTrayDescription
    value: settings.values.closeToTray
    onChangeRequested: settings.values.setCloseToTray(requested)
}
