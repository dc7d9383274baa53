import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// The accent button: filled with the theme's primary colour.
T.Button {
    id: control

    property bool disabled: false
    property color normalColor: FluTheme.primaryColor
    property color hoverColor: FluTheme.dark ? Qt.darker(normalColor, 1.1) : Qt.lighter(normalColor, 1.1)
    property color pressedColor: FluTheme.dark ? Qt.darker(normalColor, 1.2) : Qt.lighter(normalColor, 1.2)
    property color disableColor: FluTheme.dark ? Qt.rgba(82 / 255, 82 / 255, 82 / 255, 1) : Qt.rgba(199 / 255, 199 / 255, 199 / 255, 1)
    property color textColor: FluTheme.dark ? (enabled ? "#000000" : Qt.rgba(173 / 255, 173 / 255, 173 / 255, 1))
                                            : "#FFFFFF"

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
    Accessible.onPressAction: control.clicked()

    background: Rectangle {
        implicitWidth: 28
        implicitHeight: 32
        radius: 4
        color: !control.enabled ? control.disableColor
                                : (control.pressed ? control.pressedColor
                                                   : (control.hovered ? control.hoverColor : control.normalColor))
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
