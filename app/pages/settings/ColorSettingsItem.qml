import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent

// A settings row whose control is a round swatch of `color` over a checkerboard (so transparency
// shows); a click on the row emits `tapped` and the section opens its colour dialog.
SettingsRow {
    id: item
    property color color: "white"
    signal tapped()

    Layout.fillWidth: true
    clickable: true
    onClicked: item.tapped()

    Rectangle {
        Layout.leftMargin: 8
        Layout.rightMargin: 8
        implicitWidth: 34
        implicitHeight: 34
        radius: 17
        color: "transparent"
        border.width: 1
        border.color: FluTheme.dividerColor
        DynamicIndicatorPainter {
            objectName: item.objectName !== "" ? item.objectName + "Swatch" : ""
            anchors.centerIn: parent
            width: 32
            height: 32
            color: item.color
        }
    }
}
