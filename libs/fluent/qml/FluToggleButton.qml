import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// A button that stays pressed: framed and neutral while off, filled with the accent while on. Each
// click flips `checked`.
T.Button {
    id: control

    property bool disabled: false
    property color normalColor: FluTheme.dark ? Qt.rgba(62 / 255, 62 / 255, 62 / 255, 1) : Qt.rgba(254 / 255, 254 / 255, 254 / 255, 1)
    property color hoverColor: FluTheme.dark ? Qt.rgba(68 / 255, 68 / 255, 68 / 255, 1) : Qt.rgba(246 / 255, 246 / 255, 246 / 255, 1)
    property color checkedColor: FluTheme.primaryColor
    property color disableColor: FluTheme.dark ? Qt.rgba(59 / 255, 59 / 255, 59 / 255, 1) : Qt.rgba(251 / 255, 251 / 255, 251 / 255, 1)
    property color textColor: !enabled ? FluTheme.fontTertiaryColor
                                       : (checked ? (FluTheme.dark ? "#000000" : "#FFFFFF") : FluTheme.fontPrimaryColor)

    checkable: true
    hoverEnabled: true
    enabled: !disabled
    focusPolicy: Qt.TabFocus
    font: FluTextStyle.Body
    horizontalPadding: 12
    verticalPadding: 0
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    Accessible.role: Accessible.Button
    Accessible.name: control.text
    Accessible.checkable: true
    Accessible.checked: control.checked

    background: Rectangle {
        implicitWidth: 28
        implicitHeight: 32
        radius: 4
        color: !control.enabled ? control.disableColor
                                : control.checked ? (control.hovered ? Qt.lighter(control.checkedColor, 1.1) : control.checkedColor)
                                                  : (control.hovered ? control.hoverColor : control.normalColor)
        border.width: control.checked ? 0 : 1
        border.color: FluTheme.dividerColor
        FluFocusRectangle {
            visible: control.activeFocus
            radius: 4
        }
    }
    contentItem: FluText {
        text: control.text
        font: control.font
        color: control.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
