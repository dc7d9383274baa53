pragma Singleton
import QtQuick
import Zelvo.Fluent

// Theme of the module: light, dark or following the system, an accent colour with its shades, and the
// colours every control draws with.
QtObject {
    id: theme

    property int darkMode: FluThemeType.Light
    readonly property bool dark: darkMode === FluThemeType.Dark
                                 || (darkMode === FluThemeType.System && FluSystemTheme.dark)
    property FluAccentColor accentColor: FluColors.Blue
    // The accent as controls use it: lighter shades on dark backgrounds, darker on light ones.
    readonly property color primaryColor: accentColor ? (dark ? accentColor.lighter : accentColor.dark)
                                                      : (dark ? "#4CC2FF" : "#005FB8")
    property bool nativeText: false
    property bool animationEnabled: true

    readonly property color fontPrimaryColor: dark ? "#F8F8F8" : "#070707"
    readonly property color fontSecondaryColor: dark ? "#DEDEDE" : "#5C5C5C"
    readonly property color fontTertiaryColor: dark ? "#A5A5A5" : "#8A8A8A"
    readonly property color itemNormalColor: dark ? Qt.rgba(1, 1, 1, 0) : Qt.rgba(0, 0, 0, 0)
    readonly property color itemHoverColor: dark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(0, 0, 0, 0.04)
    readonly property color itemPressColor: dark ? Qt.rgba(1, 1, 1, 0.09) : Qt.rgba(0, 0, 0, 0.07)
    readonly property color itemCheckColor: dark ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(0, 0, 0, 0.09)
    readonly property color frameColor: dark ? Qt.rgba(56 / 255, 56 / 255, 56 / 255, 1)
                                             : Qt.rgba(243 / 255, 243 / 255, 243 / 255, 1)
    readonly property color frameActiveColor: dark ? Qt.rgba(48 / 255, 48 / 255, 48 / 255, 1)
                                                   : Qt.rgba(1, 1, 1, 1)
    readonly property color dividerColor: dark ? Qt.rgba(80 / 255, 80 / 255, 80 / 255, 1)
                                               : Qt.rgba(210 / 255, 210 / 255, 210 / 255, 1)
    readonly property color windowBackgroundColor: dark ? FluColors.WindowBackgroundDark : FluColors.WindowBackgroundLight
    readonly property color windowActiveBackgroundColor: dark ? "#1C1C1C" : "#EEF0F3"
    // Errors and destructive actions: field error texts, error marks, a filled heart.
    readonly property color criticalColor: dark ? "#FF99A4" : "#C42B1C"
    readonly property color criticalBackgroundColor: dark ? Qt.rgba(68 / 255, 39 / 255, 38 / 255, 1)
                                                          : Qt.rgba(253 / 255, 231 / 255, 233 / 255, 1)

    // Families of the icon fonts FluIcon draws from, as the font database reports them once loaded: the
    // outlined Material Symbols instance by default, the filled one where a glyph is asked filled.
    readonly property string iconFontFamily: _iconFont.name
    readonly property string iconFilledFontFamily: _iconFilledFont.name
    property FluResourceFont _iconFont: FluResourceFont {
        source: "qrc:/res/font/material_icon_outlined.ttf"
    }
    property FluResourceFont _iconFilledFont: FluResourceFont {
        source: "qrc:/res/font/material_icon.ttf"
    }
}
