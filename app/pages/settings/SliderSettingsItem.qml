import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zelvo.Fluent

// A settings row with a slider over [from, to] in `divisions` steps (none: continuous), its value
// drawn clamped into the range and written with `fractionDigits` digits and the suffix. It reports
// once, when released (or on each key step), with the value written with its fraction digits and
// read back (1.2999999 gives 1.3; 299.6 with no digits gives 300): `requested`, then
// `changeRequested`; sections write it in a plain handler (see SwitchSettingsItem). A new stored
// value moves it.
SettingsRow {
    id: item
    property real value: 0
    property real from: 0
    property real to: 100
    property int divisions: 0
    property int fractionDigits: 0
    property string suffix: ""
    property alias slider: slider
    // The value the last release or key step asked for.
    property real requested: 0
    signal changeRequested()

    Layout.fillWidth: true

    function clamp(v) { return Math.max(from, Math.min(to, v)) }
    function released(v) { return Number(Number(v).toFixed(fractionDigits)) }
    function valueText(v) { return Number(v).toFixed(fractionDigits) + suffix }

    FluSlider {
        id: slider
        objectName: item.objectName !== "" ? item.objectName + "Slider" : ""
        Layout.preferredWidth: 180
        from: item.from
        to: item.to
        stepSize: item.divisions > 0 ? (item.to - item.from) / item.divisions : 0
        snapMode: item.divisions > 0 ? T.Slider.SnapAlways : T.Slider.NoSnap
        value: item.clamp(item.value)
        text: item.valueText(value)
        Accessible.name: item.title
        Accessible.description: item.valueText(value)
        function report() {
            item.requested = item.released(slider.value)
            item.changeRequested()
            slider.value = Qt.binding(() => item.clamp(item.value))
        }
        onPressedChanged: if (!pressed) report()
        // Home and End reach the ends (the template steps only by the arrow keys).
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Home) {
                slider.value = slider.from
                event.accepted = true
            } else if (event.key === Qt.Key_End) {
                slider.value = slider.to
                event.accepted = true
            }
        }
        Keys.onReleased: (event) => {
            if (event.key === Qt.Key_Left || event.key === Qt.Key_Right || event.key === Qt.Key_Up
                    || event.key === Qt.Key_Down || event.key === Qt.Key_Home || event.key === Qt.Key_End
                    || event.key === Qt.Key_PageUp || event.key === Qt.Key_PageDown) {
                if (!event.isAutoRepeat)
                    report()
            }
        }
    }
    Item {
        Layout.preferredWidth: 48
        Layout.preferredHeight: valueLabel.implicitHeight
        FluText {
            id: valueLabel
            objectName: item.objectName !== "" ? item.objectName + "Value" : ""
            anchors.centerIn: parent
            text: item.valueText(slider.value)
            textFormat: Text.PlainText
            scale: implicitWidth > 48 ? 48 / implicitWidth : 1
        }
    }
}
