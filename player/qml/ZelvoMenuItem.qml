import QtQuick
import Zelvo.Fluent

// An entry of ZelvoMenu. The current choice is shown by `selected` (highlight and accent bar), not by a
// check mark; `interactive` false keeps information rows from lighting up under the pointer and from
// the keyboard's steps. The entry under the pointer lights up, and so does the one the keyboard
// stepped to, which also shows the focus ring.
FluMenuItem {
    id: control

    property bool selected: false
    property bool interactive: true

    focusPolicy: interactive ? Qt.TabFocus : Qt.NoFocus

    // The current choice is the checked entry for a screen reader (never checkable: a click only
    // triggers it, and the mark follows `selected`).
    checked: selected
    // A hidden entry takes no room in the menu's column.
    height: visible ? implicitHeight : 0
    opacity: enabled ? 1 : 0.5
    leftPadding: 10
    rightPadding: 10
    topPadding: 8
    bottomPadding: 8

    background: Item {
        implicitWidth: 150
        implicitHeight: 40
        Rectangle {
            objectName: "highlight"
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            anchors.topMargin: 2
            anchors.bottomMargin: 2
            radius: 8
            color: ((control.hovered || control.visualFocus) && control.enabled && control.interactive) || control.selected
                   ? FluTheme.itemHoverColor : FluTheme.itemNormalColor
            FluFocusRectangle {
                objectName: "focusRing"
                visible: control.visualFocus
                radius: 6
            }
        }
        Rectangle {
            objectName: "selectionBar"
            x: 6
            anchors.verticalCenter: parent.verticalCenter
            width: 3
            height: 18
            radius: 1.5
            color: FluTheme.primaryColor
            visible: control.selected
        }
    }
}
