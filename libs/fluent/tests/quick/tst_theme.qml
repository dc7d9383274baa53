import QtQuick
import QtTest
import Zelvo.Fluent

Item {
    TestCase {
        name: "FluTheme"

        function cleanup() {
            FluTheme.darkMode = FluThemeType.Light
            FluTheme.accentColor = FluColors.Blue
        }

        function test_darkMode() {
            FluTheme.darkMode = FluThemeType.Dark
            verify(FluTheme.dark)
            compare(FluTheme.fontPrimaryColor, Qt.color("#F8F8F8"))
            FluTheme.darkMode = FluThemeType.Light
            verify(!FluTheme.dark)
            FluTheme.darkMode = FluThemeType.System
            compare(FluTheme.dark, FluSystemTheme.dark)
        }

        // The eight accents in the order of the accent setting, with their normal shades.
        function test_accentPalette_data() {
            return [
                { tag: "0 yellow", index: 0, normal: "#FFEB3B", accent: FluColors.Yellow },
                { tag: "1 orange", index: 1, normal: "#F7630C", accent: FluColors.Orange },
                { tag: "2 red", index: 2, normal: "#E81123", accent: FluColors.Red },
                { tag: "3 magenta", index: 3, normal: "#B4009E", accent: FluColors.Magenta },
                { tag: "4 purple", index: 4, normal: "#744DA9", accent: FluColors.Purple },
                { tag: "5 blue", index: 5, normal: "#0078D4", accent: FluColors.Blue },
                { tag: "6 teal", index: 6, normal: "#00B294", accent: FluColors.Teal },
                { tag: "7 green", index: 7, normal: "#107C10", accent: FluColors.Green },
                { tag: "out of range falls back to blue", index: 8, normal: "#0078D4", accent: FluColors.Blue },
            ]
        }
        function test_accentPalette(data) {
            const accent = FluColors.accent(data.index)
            compare(accent, data.accent)
            compare(accent.normal, Qt.color(data.normal))
            // Shades run from darkest to lightest.
            verify(accent.darkest.hslLightness <= accent.dark.hslLightness)
            verify(accent.dark.hslLightness <= accent.normal.hslLightness)
            verify(accent.normal.hslLightness <= accent.lighter.hslLightness)
        }

        // Controls take the lighter shade on dark backgrounds and the darker one on light backgrounds.
        function test_primaryColorFollowsTheme() {
            FluTheme.accentColor = FluColors.Purple
            FluTheme.darkMode = FluThemeType.Dark
            compare(FluTheme.primaryColor, FluColors.Purple.lighter)
            FluTheme.darkMode = FluThemeType.Light
            compare(FluTheme.primaryColor, FluColors.Purple.dark)
        }

        function test_iconFontLoaded() {
            tryVerify(function() { return FluTheme.iconFontFamily.length > 0 })
        }
    }
}
