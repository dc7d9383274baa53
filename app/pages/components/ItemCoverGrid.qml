pragma ComponentBehavior: Bound
import QtQuick
import Zelvo.Fluent
import ZelvoApp

// A vertically scrolling grid of poster tiles: as many columns of at most `maxItemWidth` ×
// coverScale as fit, at least one, sharing the width; each tile has two title lines (and the year
// line with `showYear`). Built lazily; `view` is the grid, to hand to a LoadMoreListener.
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

    GridView {
        id: grid
        objectName: "itemCoverGrid"
        // One cell is a tile and the gaps after it: the grid is one gap wider than the padded area,
        // so the last column's gap falls outside.
        x: control.leftPadding
        width: Math.max(0, control.width - control.leftPadding - control.rightPadding) + control.crossAxisSpacing
        height: control.height
        topMargin: control.topPadding
        bottomMargin: control.bottomPadding
        cellWidth: control.tileWidth + control.crossAxisSpacing
        cellHeight: control.tileHeight + control.mainAxisSpacing
        interactive: control.scrollable && !control.shrinkWrap
        boundsBehavior: Flickable.StopAtBounds
        model: control.items
        Accessible.role: Accessible.List
        delegate: Item {
            id: cell
            required property int index
            required property var model
            // The tile shown here, from the pool: GridView makes a cell for each item coming into
            // view and drops those going out, so the tiles are kept apart and passed on.
            property Item tile: null
            width: grid.cellWidth
            height: grid.cellHeight
            z: tile && tile.hovering ? 1 : 0 // qmllint disable type
            Component.onCompleted: {
                tile = tiles.take(cell)
                if (!tile)
                    return
                tile.objectName = Qt.binding(() => "itemCover_" + cell.index)
                tile.item = Qt.binding(() => cell.model.item !== undefined ? cell.model.item : cell.model.modelData)
            }
            Component.onDestruction: {
                if (!tile)
                    return
                // The bindings to this cell end with it.
                tile.item = tile.item // qmllint disable type
                tile.objectName = ""
                tiles.giveBack(tile)
            }
        }
    }
    CoverTilePool {
        id: tiles
        tile: Component {
            ItemCover {
                serverId: control.serverId
                width: control.tileWidth
                height: control.tileHeight
                aspectRatio: control.aspectRatio
                maxLines: 2
                imagePriority: control.imagePriority
                showYear: control.showYear
                placeholderColor: control.placeholderColor
            }
        }
    }
    FluWheelScroller {
        anchors.fill: grid
        flickable: grid
        enabled: control.scrollable && !control.shrinkWrap
    }
}
