import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// An on/off switch with an optional label on its right.
T.Switch {
    id: control

    property bool disabled: false
    property color checkColor: FluTheme.primaryColor

    hoverEnabled: true
    enabled: !disabled
    focusPolicy: Qt.TabFocus
    font: FluTextStyle.Body
    spacing: 8
    padding: 0
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)
    leftPadding: 0
    rightPadding: 0
    Accessible.role: Accessible.CheckBox
    Accessible.name: control.text
    Accessible.checkable: true
    Accessible.checked: control.checked

    indicator: Rectangle {
        implicitWidth: 40
        implicitHeight: 20
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: height / 2
        color: control.checked ? (control.enabled ? control.checkColor : FluTheme.dividerColor) : "transparent"
        border.width: control.checked ? 0 : 1
        border.color: FluTheme.dark ? Qt.rgba(160 / 255, 160 / 255, 160 / 255, 1) : Qt.rgba(135 / 255, 135 / 255, 135 / 255, 1)
        opacity: control.enabled ? 1 : 0.5

        Rectangle {
            width: control.pressed ? 17 : (control.hovered ? 14 : 12)
            height: control.pressed ? 14 : width
            radius: height / 2
            anchors.verticalCenter: parent.verticalCenter
            x: control.checked ? parent.width - width - 4 : 4
            color: control.checked ? (FluTheme.dark ? "#000000" : "#FFFFFF")
                                   : (FluTheme.dark ? Qt.rgba(208 / 255, 208 / 255, 208 / 255, 1) : Qt.rgba(93 / 255, 93 / 255, 93 / 255, 1))
            Behavior on x {
                enabled: FluTheme.animationEnabled
                NumberAnimation { duration: 167; easing.type: Easing.OutCubic }
            }
        }
        FluFocusRectangle {
            visible: control.activeFocus
            radius: 10
        }
    }
    contentItem: FluText {
        leftPadding: control.indicator.width + (text.length > 0 ? control.spacing : 0)
        text: control.text
        font: control.font
        verticalAlignment: Text.AlignVCenter
    }
}
