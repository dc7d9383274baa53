import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// A flat button showing one glyph of FluentIcons; its text is shown as a tool tip.
T.Button {
    id: control

    property int iconSource: 0
    property int iconSize: 20
    property color iconColor: enabled ? FluTheme.fontPrimaryColor
                                      : (FluTheme.dark ? Qt.rgba(130 / 255, 130 / 255, 130 / 255, 1) : Qt.rgba(161 / 255, 161 / 255, 161 / 255, 1))
    property bool disabled: false
    property int radius: 4
    property color normalColor: FluTheme.itemNormalColor
    property color hoverColor: FluTheme.itemHoverColor
    property color pressedColor: FluTheme.itemPressColor
    property color disableColor: FluTheme.itemNormalColor
    property color color: !enabled ? disableColor : (pressed ? pressedColor : (hovered ? hoverColor : normalColor))
    property bool tooltipEnabled: true

    hoverEnabled: true
    enabled: !disabled
    focusPolicy: Qt.TabFocus
    padding: 0
    implicitWidth: 30
    implicitHeight: 30
    Accessible.role: Accessible.Button
    Accessible.name: control.text
    Accessible.onPressAction: control.clicked()

    background: Rectangle {
        radius: control.radius
        color: control.color
        FluFocusRectangle {
            visible: control.activeFocus
            radius: control.radius
        }
    }
    contentItem: FluIcon {
        iconSource: control.iconSource
        iconSize: control.iconSize
        iconColor: control.iconColor
    }

    // The tool tip is made once the button is first hovered: a window of buttons then makes none
    // of them at its start.
    Loader {
        id: tooltipLoader
        anchors.fill: parent
        active: false
        sourceComponent: FluTooltip {
            objectName: "iconButtonTooltip"
            visible: control.tooltipEnabled && control.text !== "" && control.hovered
            text: control.text
            delay: 1000
        }
    }
    onHoveredChanged: if (hovered) tooltipLoader.active = true
}
