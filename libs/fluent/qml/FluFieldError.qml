import QtQuick
import Zelvo.Fluent

// The error line under a form field, in the theme's critical colour; hidden (no room in a column or
// a layout) while `text` is empty. Screen readers hear it as an alert.
FluText {
    id: control

    visible: text !== ""
    color: FluTheme.criticalColor
    font: FluTextStyle.Caption
    wrapMode: Text.Wrap
    Accessible.role: Accessible.AlertMessage
    Accessible.name: control.text
}
