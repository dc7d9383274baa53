import QtQuick
import QtTest
import Zelvo.Fluent

// An icon button's text shows as a tool tip above it while it is hovered, after its delay.
Item {
    id: root
    width: 400
    height: 300

    FluIconButton { id: button; x: 180; y: 150; iconSource: FluentIcons.Settings; text: "Settings" }
    FluIconButton { id: silent; x: 40; y: 150; iconSource: FluentIcons.Back; text: "Back"; tooltipEnabled: false }

    TestCase {
        name: "IconButtonTooltip"
        when: windowShown

        function tooltipOf(item) { return findChild(item, "iconButtonTooltip") }

        function test_shownWhileHoveredAfterItsDelay() {
            mouseMove(button, button.width / 2, button.height / 2)
            tryVerify(() => button.hovered)
            // Not at once: the delay runs first.
            const tip = tooltipOf(button)
            verify(tip)
            verify(!tip.visible)
            tryVerify(() => tip.visible, 5000)
            compare(tip.text, "Settings")
            // Above the button, centred on it.
            const tipTop = tip.contentItem.mapToItem(root, 0, 0).y
            verify(tipTop < button.y, "tool tip at " + tipTop)
            mouseMove(root, 10, 10)
            tryVerify(() => !tip.visible)
        }

        function test_noTooltipWhenTurnedOff() {
            mouseMove(silent, silent.width / 2, silent.height / 2)
            tryVerify(() => silent.hovered)
            wait(1200)
            const tip = tooltipOf(silent)
            verify(!tip || !tip.visible)
            mouseMove(root, 10, 10)
        }
    }
}
