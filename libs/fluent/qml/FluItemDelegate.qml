import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// An entry of a list: its text on a background that lights up while hovered or highlighted.
T.ItemDelegate {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    hoverEnabled: true
    padding: 0
    verticalPadding: 8
    horizontalPadding: 10
    font: FluTextStyle.Body
    Accessible.role: Accessible.ListItem
    Accessible.name: control.text

    contentItem: FluText {
        text: control.text
        font: control.font
        color: control.enabled ? FluTheme.fontPrimaryColor : FluTheme.fontTertiaryColor
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 36
        x: 4
        y: 2
        width: control.width - 8
        height: control.height - 4
        radius: 4
        color: control.highlighted ? FluTheme.itemCheckColor
                                   : (control.hovered ? FluTheme.itemHoverColor : FluTheme.itemNormalColor)
    }
}
