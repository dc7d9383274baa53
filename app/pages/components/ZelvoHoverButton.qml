import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// A button whose only look is a box rounded by 4 behind its content, in the theme's input-state
// colours for rest, hover and press, transparent while disabled. The whole box takes clicks. Give it
// `text` (its accessible name) and put the content inside.
T.AbstractButton {
    id: control

    default property alias content: holder.data

    hoverEnabled: true
    padding: 0
    implicitWidth: Math.max(holder.childrenRect.width, 1)
    implicitHeight: Math.max(holder.childrenRect.height, 1)
    Accessible.role: Accessible.Button
    Accessible.name: control.text

    background: Rectangle {
        objectName: "hoverButtonBox"
        radius: 4
        color: !control.enabled ? "transparent"
                                : control.pressed ? FluTheme.itemPressColor
                                                  : control.hovered ? FluTheme.itemHoverColor
                                                                    : FluTheme.itemNormalColor
    }
    contentItem: Item {
        id: holder
    }
}
