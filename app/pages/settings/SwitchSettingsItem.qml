import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent

// A settings row with a toggle switch showing `value`; a toggle reports the new state at once. The
// switch shows the stored value again after the write (the row keeps no copy of its own).
SettingsRow {
    id: item
    property bool value: false
    property alias toggle: toggleSwitch
    signal changeRequested(bool value)

    Layout.fillWidth: true

    FluToggleSwitch {
        id: toggleSwitch
        objectName: item.objectName !== "" ? item.objectName + "Switch" : ""
        checked: item.value
        Accessible.name: item.title
        onToggled: {
            const wanted = checked
            item.changeRequested(wanted)
            checked = Qt.binding(() => item.value)
        }
    }
}
