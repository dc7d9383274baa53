import QtQuick
import Zelvo.Fluent

// An icon button of the player's controls: 28 px glyph in the dark look whatever the app's theme,
// named by its tool tip.
FluIconButton {
    iconSize: 28
    implicitWidth: 36
    implicitHeight: 36
    iconColor: enabled ? "#F8F8F8" : "#828282"
    normalColor: Qt.rgba(1, 1, 1, 0)
    hoverColor: Qt.rgba(1, 1, 1, 0.06)
    pressedColor: Qt.rgba(1, 1, 1, 0.09)
    disableColor: Qt.rgba(1, 1, 1, 0)
}
