pragma ComponentBehavior: Bound
import QtQuick
import Zelvo.Fluent

// A picture cut to the rectangle's rounded corners, together with anything placed inside it (marks,
// progress bars). Qt Quick's clip is rectangular, so the layer is drawn as the same rounded
// rectangle. The software renderer draws no such geometry: there it clips square.
Rectangle {
    id: control

    property alias source: image.source
    readonly property alias status: image.status
    readonly property bool rounded: layer.enabled

    color: FluTheme.frameColor
    clip: !layer.enabled
    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software && radius > 0
    layer.smooth: true
    layer.effect: FluRoundedTexture { radius: control.radius }

    Image {
        id: image
        objectName: "pictureImage"
        anchors.fill: parent
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        visible: status === Image.Ready
    }
}
