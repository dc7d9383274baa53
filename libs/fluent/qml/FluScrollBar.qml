import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// A thin scroll bar that widens while hovered or dragged, shown only when the content does not fit.
T.ScrollBar {
    id: control

    property color color: FluTheme.dark ? Qt.rgba(159 / 255, 159 / 255, 159 / 255, 1) : Qt.rgba(138 / 255, 138 / 255, 138 / 255, 1)
    readonly property bool expanded: control.hovered || control.pressed

    hoverEnabled: true
    policy: T.ScrollBar.AsNeeded
    minimumSize: 0.05
    padding: 2
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    visible: control.policy === T.ScrollBar.AlwaysOn || (control.policy === T.ScrollBar.AsNeeded && control.size < 1.0)

    contentItem: Rectangle {
        implicitWidth: control.vertical ? (control.expanded ? 6 : 2) : 100
        implicitHeight: control.vertical ? 100 : (control.expanded ? 6 : 2)
        radius: 3
        color: control.color
        opacity: control.policy === T.ScrollBar.AlwaysOn || control.size < 1.0 ? 1 : 0
    }
    background: Rectangle {
        implicitWidth: control.vertical ? 10 : 100
        implicitHeight: control.vertical ? 100 : 10
        radius: 5
        color: control.expanded ? (FluTheme.dark ? Qt.rgba(44 / 255, 44 / 255, 44 / 255, 1) : Qt.rgba(249 / 255, 249 / 255, 249 / 255, 1))
                                : "transparent"
    }
}
