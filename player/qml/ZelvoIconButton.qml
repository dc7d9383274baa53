import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The flat, icon-only button of the control bar, the menus and the dialogs.
T.Button {
    id: control

    property int iconSize: 20
    property string iconSource: ""
    property bool disabled: false
    property int radius: 4
    property string contentDescription: ""
    property color hoverColor: FluTheme.itemHoverColor
    property color pressedColor: FluTheme.itemPressColor
    property color normalColor: FluTheme.itemNormalColor
    property color disableColor: FluTheme.itemNormalColor
    property Component iconDelegate: defaultIconDelegate
    property color color: {
        if (!enabled)
            return disableColor
        if (pressed)
            return pressedColor
        return hovered ? hoverColor : normalColor
    }
    property color iconColor: FluTheme.dark
                              ? (enabled ? "#FFFFFF" : Qt.rgba(130 / 255, 130 / 255, 130 / 255, 1))
                              : (enabled ? "#000000" : Qt.rgba(161 / 255, 161 / 255, 161 / 255, 1))
    property color textColor: iconColor

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    spacing: 6
    display: T.AbstractButton.IconOnly
    hoverEnabled: true
    enabled: !disabled
    focusPolicy: Qt.TabFocus
    font: FluTextStyle.Caption
    padding: 5
    verticalPadding: 5
    horizontalPadding: 5
    Accessible.role: Accessible.Button
    Accessible.name: control.text
    Accessible.description: control.contentDescription
    Accessible.onPressAction: control.clicked()

    Component {
        id: defaultIconDelegate
        ZelvoIcon {
            iconSize: control.iconSize
            iconColor: control.iconColor
            iconSource: control.iconSource
        }
    }
    Component {
        id: rowLayout
        Row {
            spacing: 4
            Loader {
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: control.iconDelegate
                visible: control.display !== T.AbstractButton.TextOnly
            }
            FluText {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                color: control.textColor
                font: control.font
                visible: control.display !== T.AbstractButton.IconOnly
            }
        }
    }
    Component {
        id: columnLayout
        Column {
            spacing: 4
            Loader {
                anchors.horizontalCenter: parent.horizontalCenter
                sourceComponent: control.iconDelegate
                visible: control.display !== T.AbstractButton.TextOnly
            }
            FluText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: control.text
                color: control.textColor
                font: control.font
                visible: control.display !== T.AbstractButton.IconOnly
            }
        }
    }

    background: Rectangle {
        implicitWidth: 30
        implicitHeight: 30
        radius: control.radius
        color: control.color
        FluFocusRectangle {
            visible: control.activeFocus
            radius: 4
        }
    }
    contentItem: Item {
        implicitWidth: contentLoader.item ? contentLoader.item.implicitWidth : 0 // qmllint disable type
        implicitHeight: contentLoader.item ? contentLoader.item.implicitHeight : 0 // qmllint disable type
        FluLoader {
            id: contentLoader
            anchors.centerIn: parent
            sourceComponent: control.display === T.AbstractButton.TextUnderIcon ? columnLayout : rowLayout
        }
    }

    FluTooltip {
        id: tooltip
        objectName: "tooltip"
        visible: control.hovered && control.text !== "" && control.display === T.AbstractButton.IconOnly
        text: control.text
        delay: 1000
    }
}
