import QtQuick
import QtQuick.Layouts
import QtTest
import Zelvo.Fluent
import "../../qml"

Item {
    id: root
    width: 400
    height: 300

    Component {
        id: buttonComponent
        ZelvoIconButton { iconSource: "\ue037"; width: 40; height: 40 }
    }
    Component {
        id: iconComponent
        ZelvoIcon { iconSource: "\ue900" }
    }
    Component {
        id: rowComponent
        RowLayout {
            spacing: 0
            property alias icon: emptyIcon
            property alias after: after
            ZelvoIcon { id: emptyIcon; iconSource: ""; Layout.preferredWidth: 24; Layout.preferredHeight: 24 }
            Rectangle { id: after; width: 10; height: 10 }
        }
    }

    TestCase {
        name: "ZelvoIconAndButton"
        when: windowShown

        function init() { FluTheme.darkMode = FluThemeType.Dark; FluTheme.animationEnabled = false }

        // An empty glyph is fully transparent and still takes its room.
        function test_emptyIcon() {
            const row = createTemporaryObject(rowComponent, root)
            compare(row.icon.opacity, 0)
            compare(row.after.x, 24)
        }

        // The family is whatever the loader reports for the font; our own font is a different one.
        function test_fontFamilies() {
            const material = createTemporaryObject(iconComponent, root)
            const own = createTemporaryObject(iconComponent, root, { fontSource: "qrc:/res/font/zelvoIcons.ttf" })
            tryVerify(function() { return material.font.family !== "" && own.font.family !== "" })
            verify(material.font.family !== own.font.family)
            compare(material.font.pixelSize, 20)
            // Both draw a glyph at U+E900, and they differ.
            verify(material.contentWidth > 0)
            verify(own.contentWidth > 0)
        }

        function test_iconColors_data() {
            return [
                { tag: "dark, enabled", dark: true, enabled: true, color: "#FFFFFF" },
                { tag: "dark, disabled", dark: true, enabled: false, color: Qt.rgba(130 / 255, 130 / 255, 130 / 255, 1) },
                { tag: "light, enabled", dark: false, enabled: true, color: "#000000" },
                { tag: "light, disabled", dark: false, enabled: false, color: Qt.rgba(161 / 255, 161 / 255, 161 / 255, 1) },
            ]
        }
        function test_iconColors(data) {
            FluTheme.darkMode = data.dark ? FluThemeType.Dark : FluThemeType.Light
            const icon = createTemporaryObject(iconComponent, root, { enabled: data.enabled })
            compare(icon.color, Qt.color(data.color))
        }

        // Background by state, first match wins: disabled, pressed, hovered, normal.
        function test_buttonStates() {
            const button = createTemporaryObject(buttonComponent, root, {
                normalColor: "#010101", hoverColor: "#020202", pressedColor: "#030303", disableColor: "#040404" })
            compare(button.color, Qt.color("#010101"))
            mouseMove(button, 10, 10)
            tryCompare(button, "hovered", true)
            compare(button.color, Qt.color("#020202"))
            mousePress(button, 10, 10)
            compare(button.color, Qt.color("#030303"))
            mouseRelease(button, 10, 10)
            button.disabled = true
            compare(button.enabled, false)
            compare(button.color, Qt.color("#040404"))
            compare(button.background.implicitWidth, 30)
            compare(button.focusPolicy, Qt.TabFocus)
        }

        // The default disabled background is the normal colour, with the grey icon; no clicks.
        function test_disabledButton() {
            const button = createTemporaryObject(buttonComponent, root, { disabled: true })
            compare(button.color, FluTheme.itemNormalColor)
            compare(button.iconColor, Qt.rgba(130 / 255, 130 / 255, 130 / 255, 1))
            let clicks = 0
            button.clicked.connect(function() { ++clicks })
            mouseClick(button)
            compare(clicks, 0)
        }

        // With a text and icon-only display the tip comes after the pointer rests 1 s; none without text.
        function test_tooltip_data() {
            return [ { tag: "with text", text: "Play", shows: true },
                     { tag: "without text", text: "", shows: false } ]
        }
        function test_tooltip(data) {
            const button = createTemporaryObject(buttonComponent, root, { text: data.text })
            const tip = findChild(button, "tooltip")
            mouseMove(button, 10, 10)
            tryCompare(button, "hovered", true)
            wait(500)
            compare(tip.opened, false)
            if (data.shows) {
                tryCompare(tip, "opened", true, 2000)
            } else {
                wait(800)
                compare(tip.opened, false)
            }
        }

        function test_accessibility() {
            const button = createTemporaryObject(buttonComponent, root, { text: "Next", contentDescription: "Next episode" })
            compare(button.Accessible.role, Accessible.Button)
            compare(button.Accessible.name, "Next")
            compare(button.Accessible.description, "Next episode")
        }
    }
}
