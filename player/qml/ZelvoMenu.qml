pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// The pop-up menu of the control bar. Entries are laid out in one column inside a flickable that
// scrolls only when the menu is taller than its window.
T.Menu {
    id: control

    property bool animationEnabled: true

    margins: 0
    overlap: 1
    spacing: 0
    topPadding: 2
    bottomPadding: 2
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    delegate: ZelvoMenuItem {}

    enter: Transition {
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: FluTheme.animationEnabled && control.animationEnabled ? 83 : 0
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "opacity"
            from: 1
            to: 0
            duration: FluTheme.animationEnabled && control.animationEnabled ? 83 : 0
        }
    }

    contentItem: Flickable {
        objectName: "flickable"
        implicitWidth: column.implicitWidth
        implicitHeight: column.height
        contentWidth: width
        contentHeight: column.height
        clip: true
        interactive: Window.window !== null
                     && column.height + control.topPadding + control.bottomPadding > Window.height
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: FluScrollBar {}

        Column {
            id: column
            width: parent.width
            Repeater {
                model: control.contentModel
            }
        }
    }

    background: Rectangle {
        implicitWidth: 150
        implicitHeight: 36
        radius: 10
        border.width: 1
        color: FluTheme.dark ? Qt.rgba(45 / 255, 45 / 255, 45 / 255, 1) : Qt.rgba(252 / 255, 252 / 255, 252 / 255, 1)
        border.color: FluTheme.dark ? Qt.rgba(26 / 255, 26 / 255, 26 / 255, 1) : Qt.rgba(191 / 255, 191 / 255, 191 / 255, 1)
        FluShadow { radius: 10 }
    }

    T.Overlay.modal: Rectangle {
        color: FluTools.withOpacity(control.palette.shadow, 0.5)
    }
    T.Overlay.modeless: Rectangle {
        color: FluTools.withOpacity(control.palette.shadow, 0.12)
    }
}
