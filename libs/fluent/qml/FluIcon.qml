import QtQuick
import Zelvo.Fluent

// One glyph of the module's icon set (FluentIcons).
Text {
    id: icon

    property int iconSource: 0
    property int iconSize: 20
    property color iconColor: FluTheme.dark ? "#FFFFFF" : "#000000"

    text: iconSource > 0 ? String.fromCharCode(iconSource) : ""
    textFormat: Text.PlainText
    font.family: FluTheme.iconFontFamily
    font.pixelSize: iconSize
    color: iconColor
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    opacity: iconSource > 0 ? 1 : 0
}
