pragma ComponentBehavior: Bound
import QtQuick
import Zelvo.Fluent

// A soft shadow around its parent: rings of decreasing opacity drawn outside the parent's edge. Plain
// rectangles, so it also draws on Qt Quick's software renderer.
Item {
    id: shadow

    property color color: FluTheme.dark ? "#000000" : "#999999"
    property int elevation: 5
    property real radius: 4

    anchors.fill: parent
    z: -1

    Repeater {
        model: shadow.elevation
        delegate: Rectangle {
            required property int index
            anchors.fill: parent
            anchors.margins: -(index + 1)
            radius: shadow.radius + index + 1
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(shadow.color.r, shadow.color.g, shadow.color.b,
                                  0.12 * (1 - index / shadow.elevation))
        }
    }
}
