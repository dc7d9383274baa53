import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// An entry of a menu: its text, a check mark when checkable and checked, and an arrow when it opens a
// sub-menu. The entry under the pointer or the keyboard lights up; the keyboard's one also shows the
// focus ring.
T.MenuItem {
    id: control

    property int iconSource: 0
    property bool iconFilled: false
    property int iconSpacing: 5
    property color textColor: enabled ? FluTheme.fontPrimaryColor : FluTheme.fontTertiaryColor
    property color iconColor: textColor

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)
    hoverEnabled: true
    padding: 6
    verticalPadding: 8
    horizontalPadding: 10
    spacing: 6
    font: FluTextStyle.Body
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.MenuItem
    Accessible.name: control.text
    Accessible.checkable: control.checkable
    Accessible.checked: control.checked

    // Return and Enter choose the entry as Space does, and open a sub-menu at its first entry.
    Keys.onReturnPressed: _choose()
    Keys.onEnterPressed: _choose()
    function _choose() {
        if (control.subMenu) {
            control.subMenu.open()
            FluTools.stepMenu(control.subMenu, true)
        } else {
            control.triggered()
        }
    }

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            spacing: control.iconSpacing
            anchors.verticalCenter: parent.verticalCenter
            FluIcon {
                visible: control.checkable || control.iconSource > 0
                width: visible ? 16 : 0
                iconSize: 14
                iconSource: control.checkable ? (control.checked ? FluentIcons.CheckMark : 0) : control.iconSource
                filled: control.iconFilled
                iconColor: control.iconColor
                anchors.verticalCenter: parent.verticalCenter
            }
            FluText {
                text: control.text
                font: control.font
                color: control.textColor
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    arrow: FluIcon {
        x: control.mirrored ? control.leftPadding : control.width - width - control.rightPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        visible: control.subMenu
        iconSource: control.mirrored ? FluentIcons.ChevronLeft : FluentIcons.ChevronRight
        iconSize: 15
        iconColor: control.textColor
    }
    background: Item {
        implicitWidth: 150
        implicitHeight: 36
        Rectangle {
            anchors.fill: parent
            anchors.margins: 3
            radius: 4
            color: control.highlighted || control.hovered ? FluTheme.itemHoverColor : FluTheme.itemNormalColor
            FluFocusRectangle { visible: control.visualFocus; radius: 4 }
        }
    }
}
