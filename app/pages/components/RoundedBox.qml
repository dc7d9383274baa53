pragma ComponentBehavior: Bound
import QtQuick
import Zelvo.Fluent

// Rounds the corners of its content by `radius`, drawing its layer as a rounded rectangle (clip is
// rectangular); the software renderer shows square corners.
Item {
    id: box

    default property alias content: holder.data
    property real radius: 8

    Item {
        id: holder
        anchors.fill: parent
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: FluRoundedTexture { radius: box.radius }
    }
}
