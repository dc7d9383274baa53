pragma ComponentBehavior: Bound
import QtQuick
import Zelvo.Fluent
import ZelvoApp

// A vertically scrolling grid of poster tiles: as many columns of at most `maxItemWidth` ×
// coverScale as fit, at least one, sharing the width; each tile has two title lines (and the year
// line with `showYear`). Built lazily; `view` is the scrolling list of rows, to hand to a
// LoadMoreListener.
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
        delegate: Item {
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
