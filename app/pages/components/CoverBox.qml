import QtQuick
import Zelvo.Fluent

// The default placeholder and error views of the tiles: a box in the placeholder colour (the theme's
// subtle fill when none is given), with a centred 32-pixel symbol in the secondary text colour for
// the error view.
Rectangle {
    id: box
    property color fill: "transparent"
    // 0: no symbol (the placeholder).
    property int glyph: 0

    color: fill.a > 0 ? fill : FluTheme.itemCheckColor

    FluIcon {
        anchors.centerIn: parent
        visible: box.glyph > 0
        iconSource: box.glyph
        iconSize: 32
        iconColor: FluTheme.fontSecondaryColor
    }
}
