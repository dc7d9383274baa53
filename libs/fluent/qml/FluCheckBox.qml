import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// A check box with its label on the right: an empty rounded square, or the accent square with a
// check mark while checked (a bar while partly checked).
T.CheckBox {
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
    Accessible.role: Accessible.CheckBox
    Accessible.name: control.text
    Accessible.checkable: true
    Accessible.checked: control.checked

    indicator: Rectangle {
        implicitWidth: 20
        implicitHeight: 20
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: 4
        color: control.checkState !== Qt.Unchecked ? (control.enabled ? control.checkColor : FluTheme.dividerColor)
                                                   : (control.hovered ? FluTheme.itemHoverColor : "transparent")
        border.width: control.checkState !== Qt.Unchecked ? 0 : 1
        border.color: FluTheme.dark ? Qt.rgba(160 / 255, 160 / 255, 160 / 255, 1) : Qt.rgba(135 / 255, 135 / 255, 135 / 255, 1)
        FluIcon {
            anchors.centerIn: parent
            visible: control.checkState === Qt.Checked
            iconSource: FluentIcons.CheckMark
            iconSize: 16
            iconColor: FluTheme.dark ? "#000000" : "#FFFFFF"
        }
        Rectangle {
            anchors.centerIn: parent
            visible: control.checkState === Qt.PartiallyChecked
            width: 10
            height: 2
            color: FluTheme.dark ? "#000000" : "#FFFFFF"
        }
        FluFocusRectangle {
            visible: control.activeFocus
            radius: 4
        }
    }
    contentItem: FluText {
        leftPadding: control.indicator.width + (text.length > 0 ? control.spacing : 0)
        text: control.text
        font: control.font
        verticalAlignment: Text.AlignVCenter
    }
}
