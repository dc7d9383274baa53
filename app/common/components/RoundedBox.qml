import QtQuick
import Qt5Compat.GraphicalEffects

// Rounds the corners of its content by `radius` through a mask (clip is rectangular); the software
// renderer shows square corners.
Item {
    id: box

    default property alias content: holder.data
    property real radius: 8

    Item {
        id: holder
        anchors.fill: parent
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: holder.width
                height: holder.height
                radius: box.radius
            }
        }
    }
}
