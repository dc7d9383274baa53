import QtQuick
import Zelvo.Fluent

// The busy state: an indeterminate ring centred in the space it fills; with `withBackground` the
// ring sits on a rounded panel (busy dialogs, a list's reload).
Item {
    id: control
    property bool withBackground: false

    implicitWidth: panel.width
    implicitHeight: panel.height

    Rectangle {
        id: panel
        objectName: "loadingPanel"
        anchors.centerIn: parent
        width: ring.width + (control.withBackground ? 96 : 0)
        height: ring.height + (control.withBackground ? 96 : 0)
        radius: 16
        color: control.withBackground ? FluTheme.frameActiveColor : "transparent"
        border.color: control.withBackground ? FluTheme.dividerColor : "transparent"
        border.width: control.withBackground ? 1 : 0

        FluProgressRing {
            id: ring
            objectName: "loadingRing"
            anchors.centerIn: parent
            indeterminate: true
            // The ring takes whole pixels.
            strokeWidth: 4
        }
    }
}
