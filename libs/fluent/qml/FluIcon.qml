import QtQuick
import Zelvo.Fluent

// One glyph of the module's icon set (FluentIcons, or any Material Symbols code point): outlined, or
// filled when `filled` is set.
Text {
    id: icon

    property int iconSource: 0
    property bool filled: false
    property int iconSize: 20
    property color iconColor: FluTheme.dark ? "#FFFFFF" : "#000000"

    text: iconSource > 0 ? String.fromCodePoint(iconSource) : ""
    textFormat: Text.PlainText
    font.family: filled ? FluTheme.iconFilledFontFamily : FluTheme.iconFontFamily
    font.pixelSize: iconSize
    color: iconColor
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    opacity: iconSource > 0 ? 1 : 0
    Accessible.ignored: true
}
