import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// A button whose background fills from the left with `progress` (0..1).
T.Button {
    id: control

    property real progress: 0
    property bool disabled: false
    property color normalColor: FluTheme.dark ? Qt.rgba(62 / 255, 62 / 255, 62 / 255, 1) : Qt.rgba(254 / 255, 254 / 255, 254 / 255, 1)
    property color hoverColor: FluTheme.dark ? Qt.rgba(68 / 255, 68 / 255, 68 / 255, 1) : Qt.rgba(246 / 255, 246 / 255, 246 / 255, 1)
    property color progressColor: FluTheme.primaryColor
    property color textColor: FluTheme.fontPrimaryColor

    hoverEnabled: true
    enabled: !disabled
    focusPolicy: Qt.TabFocus
    font: FluTextStyle.Body
    horizontalPadding: 12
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
        clip: true
        color: control.hovered ? control.hoverColor : control.normalColor
        Rectangle {
            width: parent.width * Math.max(0, Math.min(1, control.progress))
            height: parent.height
            radius: 4
            color: control.progressColor
            opacity: 0.6
        }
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
    }
}
