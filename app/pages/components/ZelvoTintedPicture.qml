import QtQuick
import Zelvo.Fluent

// A line drawing of the application's pictures tinted in one colour, `width` wide at its own aspect
// ratio. Painted, so every renderer (the software one too) shows it tinted.
Item {
    id: control
    property url source
    property color color: "black"

    implicitWidth: 128
    height: picture.implicitWidth > 0 ? width * picture.implicitHeight / picture.implicitWidth : width

    FluTintedImage {
        id: picture
        anchors.fill: parent
        source: control.source
        color: control.color
    }
}
