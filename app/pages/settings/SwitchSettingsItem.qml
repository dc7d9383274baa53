import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent

// A settings row with a toggle switch showing `value`; a toggle reports the new state at once
// (`requested`, then `changeRequested`). The switch shows the stored value again after the write
// (the row keeps no copy of its own).
//
// Sections write in a plain handler, `onChangeRequested: values.setX(requested)`: the build's QML
// check reads plain handlers, not the bodies of function or arrow handlers, so a misspelt setter
// fails the build instead of leaving a dead control.
SettingsRow {
    id: item
    property bool value: false
    property alias toggle: toggleSwitch
    // The state the last toggle asked for.
    property bool requested: false
    signal changeRequested()

    Layout.fillWidth: true

    FluToggleSwitch {
        id: toggleSwitch
        objectName: item.objectName !== "" ? item.objectName + "Switch" : ""
        checked: item.value
        Accessible.name: item.title
        onToggled: {
            item.requested = checked
            item.changeRequested()
            checked = Qt.binding(() => item.value)
        }
    }
}
