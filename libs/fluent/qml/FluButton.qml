import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// The standard button: a framed, neutral surface with the label.
T.Button {
    id: control

    property bool disabled: false
    property color normalColor: FluTheme.dark ? Qt.rgba(62 / 255, 62 / 255, 62 / 255, 1) : Qt.rgba(254 / 255, 254 / 255, 254 / 255, 1)
    property color hoverColor: FluTheme.dark ? Qt.rgba(68 / 255, 68 / 255, 68 / 255, 1) : Qt.rgba(246 / 255, 246 / 255, 246 / 255, 1)
    property color disableColor: FluTheme.dark ? Qt.rgba(59 / 255, 59 / 255, 59 / 255, 1) : Qt.rgba(251 / 255, 251 / 255, 251 / 255, 1)
    property color dividerColor: FluTheme.dark ? Qt.rgba(80 / 255, 80 / 255, 80 / 255, 1) : Qt.rgba(233 / 255, 233 / 255, 233 / 255, 1)
    property color textColor: !enabled ? (FluTheme.dark ? Qt.rgba(131 / 255, 131 / 255, 131 / 255, 1) : Qt.rgba(160 / 255, 160 / 255, 160 / 255, 1))
                                       : (pressed ? (FluTheme.dark ? Qt.rgba(162 / 255, 162 / 255, 162 / 255, 1) : Qt.rgba(96 / 255, 96 / 255, 96 / 255, 1))
                                                  : FluTheme.fontPrimaryColor)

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
        color: !control.enabled ? control.disableColor : (control.hovered ? control.hoverColor : control.normalColor)
        border.width: 1
        border.color: control.dividerColor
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
