import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// A radio mark with its label on the right: a ring, with an accent disc and a dot while checked.
// Radio buttons with the same parent (or the same ButtonGroup) exclude each other.
T.RadioButton {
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
    Accessible.role: Accessible.RadioButton
    Accessible.name: control.text
    Accessible.checkable: true
    Accessible.checked: control.checked

    indicator: Rectangle {
        implicitWidth: 20
        implicitHeight: 20
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: 10
        color: control.checked ? (control.enabled ? control.checkColor : FluTheme.dividerColor)
                               : (control.hovered ? FluTheme.itemHoverColor : "transparent")
        border.width: control.checked ? 0 : 1
        border.color: FluTheme.dark ? Qt.rgba(160 / 255, 160 / 255, 160 / 255, 1) : Qt.rgba(135 / 255, 135 / 255, 135 / 255, 1)
        Rectangle {
            objectName: "dot"
            anchors.centerIn: parent
            visible: control.checked
            width: control.pressed ? 8 : (control.hovered ? 12 : 10)
            height: width
            radius: width / 2
            color: FluTheme.dark ? "#000000" : "#FFFFFF"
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
