import QtQuick
import QtTest
import Zelvo.Fluent

Item {
    id: root
    width: 300
    height: 400

    property var moves: []

    FluReorderList {
        id: list
        width: 300
        height: 400
        lockedCount: 1
        holdInterval: 200
        model: 5
        onMoveRequested: (from, to) => root.moves.push([from, to])
        delegate: Item {
            id: row
            required property int index
            objectName: "row" + index
            width: 300
            height: 40
            property int clicks: 0
            FluDragHandle {
                objectName: "hold" + row.index
                anchors.fill: parent
                hold: true
                targetList: list
                targetRow: row
                index: row.index
                onTapped: row.clicks++
            }
            FluDragHandle {
                objectName: "handle" + row.index
                x: 270
                width: 24
                height: 40
                targetList: list
                targetRow: row
                index: row.index
            }
        }
    }

    TestCase {
        name: "FluReorderList"
        when: windowShown

        function init() {
            FluTheme.animationEnabled = false
            root.moves = []
            list.reorderEnabled = true
        }

        function dragBy(item, x, dy) {
            mousePress(item, x, 20)
            for (let i = 1; i <= 6; ++i)
                mouseMove(item, x, 20 + dy * i / 6, -1, Qt.LeftButton)
            mouseRelease(item, x, 20 + dy)
        }

        // The handle picks the row up at once; a drop gives the old and the new position.
        function test_handleMovesAtOnce() {
            const handle = findChild(list, "handle3")
            dragBy(handle, 12, -80)
            compare(root.moves.length, 1)
            compare(root.moves[0][0], 3)
            compare(root.moves[0][1], 1)
            compare(list.dragIndex, -1)
        }

        // Locked rows neither move nor take a drop; the same position moves nothing.
        function test_lockedRowsAndSamePlace() {
            dragBy(findChild(list, "handle2"), 12, -120)
            compare(root.moves.length, 1)
            compare(root.moves[0][1], 1)
            dragBy(findChild(list, "handle0"), 12, 80)
            compare(root.moves.length, 1)
            dragBy(findChild(list, "handle2"), 12, 5)
            compare(root.moves.length, 1)
        }

        // A row-wide area moves only after the hold; a short press is a click.
        function test_holdThenDrag() {
            mouseClick(findChild(list, "hold3"), 100, 20)
            compare(findChild(list, "row3").clicks, 1)
            const hold = findChild(list, "hold4")
            mousePress(hold, 100, 20)
            tryVerify(() => list.dragIndex === 4, 5000, "the hold did not pick the row up")
            for (let i = 1; i <= 4; ++i)
                mouseMove(hold, 100, 20 - 40 * i, -1, Qt.LeftButton)
            mouseRelease(hold, 100, -140)
            compare(root.moves.length, 1)
            compare(root.moves[0][0], 4)
            compare(root.moves[0][1], 1)
            compare(findChild(list, "row4").clicks, 0)
        }

        // The glyph takes `color` when one is set; otherwise the theme's, dimmer for a locked row.
        function test_glyphColour() {
            const locked = findChild(list, "handle0")
            const free = findChild(list, "handle3")
            const lockedGlyph = findChild(locked, "dragHandleGlyph")
            const freeGlyph = findChild(free, "dragHandleGlyph")
            verify(Qt.colorEqual(freeGlyph.iconColor, FluTheme.fontSecondaryColor))
            verify(Qt.colorEqual(lockedGlyph.iconColor, FluTheme.fontTertiaryColor))
            free.color = "red"
            verify(Qt.colorEqual(freeGlyph.iconColor, "red"))
            free.color = Qt.binding(() => free.active ? FluTheme.fontSecondaryColor : FluTheme.fontTertiaryColor)
        }

        function test_disabledStartsNothing() {
            list.reorderEnabled = false
            dragBy(findChild(list, "handle3"), 12, -80)
            compare(root.moves.length, 0)
            compare(list.dragIndex, -1)
        }
    }
}
