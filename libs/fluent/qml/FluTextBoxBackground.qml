import QtQuick
import Zelvo.Fluent

// Frame of a text field: rounded, with a bottom line that turns to the accent colour and 2 px thick
// while the field has focus.
Rectangle {
    id: control

    property Item inputItem
    property int bottomMargin: inputItem && inputItem.activeFocus ? 2 : 1

    radius: 4
    color: !enabled ? (FluTheme.dark ? Qt.rgba(59 / 255, 59 / 255, 59 / 255, 1) : Qt.rgba(252 / 255, 252 / 255, 252 / 255, 1))
                    : (inputItem && inputItem.activeFocus ? (FluTheme.dark ? Qt.rgba(36 / 255, 36 / 255, 36 / 255, 1) : "#FFFFFF")
                                                          : (FluTheme.dark ? Qt.rgba(62 / 255, 62 / 255, 62 / 255, 1) : Qt.rgba(251 / 255, 251 / 255, 251 / 255, 1)))
    border.width: 1
    border.color: FluTheme.dark ? Qt.rgba(76 / 255, 76 / 255, 76 / 255, 1) : Qt.rgba(240 / 255, 240 / 255, 240 / 255, 1)

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 1
        anchors.rightMargin: 1
        height: control.bottomMargin
        radius: 1
        color: control.inputItem && control.inputItem.activeFocus
               ? FluTheme.primaryColor
               : (FluTheme.dark ? Qt.rgba(166 / 255, 166 / 255, 166 / 255, 1) : Qt.rgba(134 / 255, 134 / 255, 134 / 255, 1))
    }
}
