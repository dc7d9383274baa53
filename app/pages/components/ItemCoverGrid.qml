pragma ComponentBehavior: Bound
import QtQuick
import Zelvo.Fluent
import ZelvoApp

// A vertically scrolling grid of poster tiles: as many columns of at most `maxItemWidth` ×
// coverScale as fit, at least one, sharing the width; each tile has two title lines (and the year
// line with `showYear`). Built lazily; `view` is the scrolling list of rows, to hand to a
// LoadMoreListener. The grid is one Tab stop: the focus goes to its current tile (`currentTile`, an
// index of `items`), which the arrows move (Home and End to the first and last, Page Up and Page Down
// by the rows in view); the grid scrolls to keep it in view.
//
// `items`: an ItemListModel (its "item" role) or a JS array of items.
Item {
    id: control

    property var items
    property real leftPadding: 16
    property real rightPadding: 16
    property real topPadding: 0
    property real bottomPadding: 16
    property real maxItemWidth: 144
    property real crossAxisSpacing: 16
    property real mainAxisSpacing: 16
    property var imagePriority: ["primary", "backdrop", "thumb"]
    property real aspectRatio: 2 / 3
    property bool showYear: false
    // The grid takes the height of its content (inside another scrolling page).
    property bool shrinkWrap: false
    property bool scrollable: true
    property color placeholderColor: "transparent"
    property var serverId: Router.shellServer ? Router.shellServer.serverId : undefined

    readonly property alias view: grid
    // The items shown (the view counts rows).
    readonly property alias count: rows.count
    readonly property var layout: CoverTiles.gridLayout(Math.max(0, width - leftPadding - rightPadding),
                                                        maxItemWidth * CoverTiles.coverScale, aspectRatio,
                                                        mainAxisSpacing, crossAxisSpacing,
                                                        CoverTiles.itemCoverGridExtra(showYear))
    readonly property int columns: layout.columns
    readonly property real tileWidth: layout.tileWidth
    readonly property real tileHeight: layout.tileHeight
    // The tile the keyboard focus goes to in the grid.
    property int currentTile: 0

    // Makes tile `index` (kept inside the grid) the current one and its row the view's current row,
    // which the view scrolls into sight.
    function moveCurrentTile(index) {
        const last = rows.count - 1
        if (last < 0)
            return
        currentTile = Math.max(0, Math.min(last, index))
        grid.currentIndex = Math.floor(currentTile / Math.max(1, columns))
        grid.positionViewAtIndex(grid.currentIndex, ListView.Contain)
    }
    onColumnsChanged: if (grid.activeFocus) moveCurrentTile(currentTile)
    function _step(key) {
        const perRow = Math.max(1, columns)
        const rowsInView = Math.max(1, Math.floor(grid.height / Math.max(1, grid.cellHeight)))
        switch (key) {
        case Qt.Key_Left: return currentTile > 0 ? currentTile - 1 : -1
        case Qt.Key_Right: return currentTile < rows.count - 1 ? currentTile + 1 : -1
        case Qt.Key_Up: return currentTile >= perRow ? currentTile - perRow : -1
        case Qt.Key_Down:
            // From a column the last row lacks, the last tile.
            return Math.floor(currentTile / perRow) < Math.floor((rows.count - 1) / perRow)
                   ? Math.min(rows.count - 1, currentTile + perRow) : -1
        case Qt.Key_Home: return 0
        case Qt.Key_End: return rows.count - 1
        case Qt.Key_PageUp: return Math.max(0, currentTile - rowsInView * perRow)
        case Qt.Key_PageDown: return Math.min(rows.count - 1, currentTile + rowsInView * perRow)
        }
        return -1
    }

    implicitHeight: shrinkWrap ? grid.contentHeight + topPadding + bottomPadding : 0
    // A grid that scrolls stays inside its area: tiles scrolled past its top must neither cover nor
    // take the clicks of the controls above it. The padding leaves room for a hovered tile's
    // enlargement at the sides. A grid as tall as its content is clipped by the page scrolling it.
    clip: !shrinkWrap

    // The grid is a list of rows of `columns` tiles. The list keeps the rows that scroll out and
    // gives them to the rows that scroll in (reuseItems), so a row coming into view only gets its
    // new items: no tile is made, moved or dropped while the grid scrolls.
    ListView {
        id: grid
        objectName: "itemCoverGrid"
        // One cell is a tile and the gaps after it: the grid is one gap wider than the padded area,
        // so the last column's gap falls outside.
        readonly property real cellWidth: control.tileWidth + control.crossAxisSpacing
        // A whole number of pixels: the list estimates where rows out of view lie from their size
        // rounded to a pixel, and a fraction left over would shift its ends (and the landing on the
        // end that loads more) by a pixel every few rows.
        readonly property real cellHeight: Math.round(control.tileHeight + control.mainAxisSpacing)
        x: control.leftPadding
        width: Math.max(0, control.width - control.leftPadding - control.rightPadding) + control.crossAxisSpacing
        height: control.height
        topMargin: control.topPadding
        bottomMargin: control.bottomPadding
        interactive: control.scrollable && !control.shrinkWrap
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        model: CoverGridRows {
            id: rows
            items: control.items
            columns: control.columns
        }
        Accessible.role: Accessible.List
        activeFocusOnTab: rows.count > 0
        // The grid's own keys move the current tile, not the current row.
        keyNavigationEnabled: false
        Keys.onPressed: (event) => {
            if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.ShiftModifier))
                return
            const next = control._step(event.key)
            if (next < 0)
                return
            event.accepted = true
            control.moveCurrentTile(next)
        }
        // The row of the current tile takes the focus (the view's current row may have changed
        // meanwhile: new items, other columns).
        onActiveFocusChanged: if (activeFocus) control.moveCurrentTile(control.currentTile)
        // Fewer items (a new sort or filter): the current tile stays inside the grid.
        Connections {
            target: rows
            function onCountChanged() {
                if (control.currentTile >= rows.count)
                    control.moveCurrentTile(rows.count - 1)
            }
        }
        delegate: FocusScope {
            id: row
            required property int index
            required property var rowItems
            // The tile under the pointer: its enlargement is drawn over the next rows.
            property Item hoveredTile: null
            width: grid.width
            height: grid.cellHeight
            z: hoveredTile ? 1 : 0
            // A kept row is hidden (to the accessibility tree too) until it is given again.
            ListView.onPooled: visible = false
            ListView.onReused: visible = true
            Repeater {
                model: control.columns
                delegate: ItemCover {
                    required property int index
                    readonly property bool shown: index < row.rowItems.length
                    x: index * grid.cellWidth
                    visible: shown
                    objectName: shown ? "itemCover_" + (row.index * control.columns + index) : ""
                    focus: shown && row.index * control.columns + index === control.currentTile
                    item: shown ? row.rowItems[index] : undefined
                    serverId: control.serverId
                    width: control.tileWidth
                    height: control.tileHeight
                    aspectRatio: control.aspectRatio
                    maxLines: 2
                    imagePriority: control.imagePriority
                    showYear: control.showYear
                    placeholderColor: control.placeholderColor
                    onHoveringChanged: {
                        if (hovering)
                            row.hoveredTile = this
                        else if (row.hoveredTile === this)
                            row.hoveredTile = null
                    }
                }
            }
        }
    }
    FluWheelScroller {
        anchors.fill: grid
        flickable: grid
        enabled: control.scrollable && !control.shrinkWrap
    }
}
