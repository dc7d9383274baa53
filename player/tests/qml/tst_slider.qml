import QtQuick
import QtTest
import Zelvo.Fluent
import "../../qml"

Item {
    id: root
    width: 400
    height: 200

    Component {
        id: sliderComponent
        ZelvoSlider { width: 300 }
    }

    TestCase {
        name: "ZelvoSlider"
        when: windowShown

        function init() { FluTheme.animationEnabled = true }

        function part(slider, name) {
            return name === "handle" ? slider.handle : findChild(slider.background, name)
        }

        // The secondary fill covers (secondaryValue - from) / (to - from) of the track, clamped.
        function test_secondaryFill_data() {
            return [
                { tag: "below from: no fill", secondary: -10, fraction: 0 },
                { tag: "at from", secondary: 0, fraction: 0 },
                { tag: "half way", secondary: 50, fraction: 0.5 },
                { tag: "at to", secondary: 100, fraction: 1 },
                { tag: "above to: whole track", secondary: 250, fraction: 1 },
            ]
        }
        function test_secondaryFill(data) {
            const slider = createTemporaryObject(sliderComponent, root, { secondaryValue: data.secondary })
            compare(slider.secondaryPosition, data.fraction)
            const fill = part(slider, "secondaryFill")
            fuzzyCompare(fill.width, data.fraction * slider.background.width, 0.01)
            compare(fill.visible, data.fraction > 0)
            compare(fill.height, slider.trackWidth)
            compare(fill.opacity, 0.7)
        }

        // At value = to the value fill covers the track and the handle's right edge meets the end of
        // the available width.
        function test_valueAtEnd() {
            const slider = createTemporaryObject(sliderComponent, root, { value: 100 })
            const fill = part(slider, "valueFill")
            compare(fill.width, slider.background.width)
            compare(slider.handle.x + slider.handle.width, slider.leftPadding + slider.availableWidth)
            // The fills are 2 thicker than the rail, which is inset by 1 on every side.
            compare(part(slider, "rail").height, slider.trackWidth - 2)
            compare(fill.height, slider.trackWidth)
        }

        function test_derivedSizes_data() {
            return [
                { tag: "16 x 16 handle", w: 16, h: 16, track: 4, radius: 8, dot: 8, trackRadius: 2 },
                { tag: "default 20 x 20", w: 20, h: 20, track: 6, radius: 10, dot: 10, trackRadius: 3 },
                { tag: "odd sizes keep the integer part", w: 15, h: 17, track: 5, radius: 7, dot: 7, trackRadius: 2 },
            ]
        }
        function test_derivedSizes(data) {
            const slider = createTemporaryObject(sliderComponent, root,
                                                 { handleWidth: data.w, handleHeight: data.h, trackWidth: data.track })
            compare(slider.handleRadius, data.radius)
            compare(slider.iconSize, data.dot)
            compare(slider.trackRadius, data.trackRadius)
            compare(slider.handle.width, data.w)
            compare(slider.handle.height, data.h)
        }

        function test_rangeAndText() {
            const slider = createTemporaryObject(sliderComponent, root)
            compare(slider.from, 0)
            compare(slider.to, 100)
            compare(slider.stepSize, 1)
            slider.value = 42
            compare(slider.text, "42")
            slider.value = 0.5
            compare(slider.text, "0.5")
        }

        // Vertical: the fills grow from the bottom.
        function test_vertical() {
            const slider = createTemporaryObject(sliderComponent, root,
                                                 { orientation: Qt.Vertical, width: 40, height: 200, value: 25, secondaryValue: 50 })
            const track = slider.background
            compare(track.width, slider.trackWidth)
            compare(track.height, slider.availableHeight)
            const secondary = part(slider, "secondaryFill")
            fuzzyCompare(secondary.y, 0.5 * track.height, 0.01)
            fuzzyCompare(secondary.y + secondary.height, track.height, 0.01)
            const value = part(slider, "valueFill")
            fuzzyCompare(value.y, 0.75 * track.height, 0.01)
        }

        // Right to left: the track is drawn flipped, so the fills grow from the right.
        function test_mirrored() {
            const slider = createTemporaryObject(sliderComponent, root, { value: 25 })
            slider.LayoutMirroring.enabled = true
            const scale = slider.background.transform[0]
            compare(scale.xScale, -1)
            const fill = part(slider, "valueFill")
            const trackEnd = slider.background.x + slider.background.width
            fuzzyCompare(fill.mapToItem(slider, 0, 0).x, trackEnd, 0.5)
            fuzzyCompare(fill.mapToItem(slider, fill.width, 0).x, trackEnd - fill.width, 0.5)
        }

        // The dot grows on hover, shrinks on press, each change animated.
        function test_dotScale() {
            const slider = createTemporaryObject(sliderComponent, root, { value: 50 })
            const dot = findChild(slider.handle, "dot")
            compare(dot.scale, 1)
            mouseMove(slider, slider.width / 2, slider.height / 2)
            tryCompare(slider, "hovered", true)
            verify(dot.scale < 1.2, "the change is animated")
            tryCompare(dot, "scale", 1.2)
            mousePress(slider, slider.handle.x + slider.handle.width / 2, slider.height / 2)
            tryCompare(dot, "scale", 0.9)
            mouseRelease(slider, slider.handle.x + slider.handle.width / 2, slider.height / 2)
            tryCompare(dot, "scale", 1.2)
            mouseMove(root, 5, root.height - 5)
            tryCompare(dot, "scale", 1)
        }

        function test_tooltip_data() {
            return [ { tag: "enabled: shows on hover", enabled: true },
                     { tag: "disabled: never shows", enabled: false } ]
        }
        function test_tooltip(data) {
            const slider = createTemporaryObject(sliderComponent, root, { value: 50, tooltipEnabled: data.enabled })
            const tip = findChild(slider.handle, "tooltip")
            mouseMove(slider, slider.width / 2, slider.height / 2)
            tryCompare(slider, "hovered", true)
            compare(tip.visible, data.enabled)
            mousePress(slider, slider.width / 2, slider.height / 2)
            compare(tip.visible, data.enabled)
            mouseRelease(slider, slider.width / 2, slider.height / 2)
            mouseMove(root, 5, root.height - 5)
            tryCompare(slider, "hovered", false)
            compare(tip.visible, false)
        }

        // Dragging follows the pointer without snapping to the step; the wheel does nothing.
        function test_dragAndWheel() {
            const slider = createTemporaryObject(sliderComponent, root, { to: 1000 })
            let moves = 0
            slider.moved.connect(function() { ++moves })
            const y = slider.height / 2
            mousePress(slider, slider.leftPadding + slider.handle.width / 2, y)
            mouseMove(slider, slider.leftPadding + slider.handle.width / 2 + 37, y)
            mouseRelease(slider, slider.leftPadding + slider.handle.width / 2 + 37, y)
            verify(moves > 0)
            verify(slider.value > 0)
            const before = slider.value
            mouseWheel(slider, slider.width / 2, y, 0, 120)
            compare(slider.value, before)
        }
    }
}
