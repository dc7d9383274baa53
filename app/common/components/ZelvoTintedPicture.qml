import QtQuick
import Qt5Compat.GraphicalEffects

// A line drawing of the application's pictures tinted in one colour, `width` wide at its own aspect
// ratio. The software renderer has no shader effects: there the drawing shows untinted.
Item {
    id: control
    property url source
    property color color: "black"

    implicitWidth: 128
    height: picture.implicitWidth > 0 ? width * picture.implicitHeight / picture.implicitWidth : width

    Image {
        id: picture
        anchors.fill: parent
        source: control.source
        fillMode: Image.PreserveAspectFit
        mipmap: true
        visible: !overlay.enabled
    }
    ColorOverlay {
        id: overlay
        enabled: GraphicsInfo.api !== GraphicsInfo.Software
        visible: enabled
        anchors.fill: parent
        source: picture
        color: control.color
    }
}
