import QtQuick
import Zelvo.Fluent

// One glyph of an icon font: the Material Symbols font by default, or the program's own icon font
// ("qrc:/res/font/zelvoIcons.ttf"). The family comes from the registered font, never from a fixed name;
// the font is registered from the resource's own bytes, once per process, so no copy of it is made.
Text {
    id: control

    property string fontSource: "qrc:/res/font/material_icon.ttf"
    property string iconSource: ""
    property int iconSize: 20
    property color iconColor: FluTheme.dark
                              ? (enabled ? "#FFFFFF" : Qt.rgba(130 / 255, 130 / 255, 130 / 255, 1))
                              : (enabled ? "#000000" : Qt.rgba(161 / 255, 161 / 255, 161 / 255, 1))

    FluResourceFont {
        id: iconFont
        source: control.fontSource
    }

    font.family: iconFont.name
    font.pixelSize: iconSize
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
    text: iconSource
    color: iconColor
    opacity: iconSource !== "" ? 1 : 0
}
