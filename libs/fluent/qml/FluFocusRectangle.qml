import QtQuick
import Zelvo.Fluent

// The keyboard focus frame: a 2 px ring drawn 2 px outside its parent.
Item {
    id: control

    property real radius: 4
    property int borderWidth: 2

    anchors.fill: parent
    anchors.margins: -2
    z: 65535

    Rectangle {
        anchors.fill: parent
        radius: control.radius + 2
        color: "transparent"
        border.width: control.borderWidth
        border.color: FluTheme.dark ? "#FFFFFF" : "#000000"
    }
}
