pragma ComponentBehavior: Bound
import QtQuick
import Zelvo.Fluent
import ZelvoApp

// A vertically scrolling grid of landscape tiles: columns of at most 184 × coverScale, 24 apart,
// rows 16 apart, padding 16 left and right and 12 top and bottom. Built lazily; `view` is the grid.
//
// `items`: an ItemListModel (its "item" role) or a JS array of items.
Item {
    id: control

    property var items
    property var imagePriority: ["primary", "backdrop", "thumb"]
    property bool showRemoveFromResume: false
    property var serverId: Router.shellServer ? Router.shellServer.serverId : undefined

    readonly property alias view: grid
    readonly property var layout: CoverTiles.gridLayout(Math.max(0, width - 32), 184 * CoverTiles.coverScale,
                                                        16 / 9, 16, 24, CoverTiles.episodeCaptionHeight(false))
    readonly property int columns: layout.columns
    readonly property real tileWidth: layout.tileWidth
    readonly property real tileHeight: layout.tileHeight

    // The grid stays inside its area: tiles scrolled past its top must neither cover nor take the
    // clicks of the controls above it. The padding leaves room for a hovered tile's enlargement.
    clip: true

    GridView {
        id: grid
        objectName: "episodeCoverGrid"
        x: 16
        width: Math.max(0, control.width - 32) + 24
        height: control.height
        topMargin: 12
        bottomMargin: 12
        cellWidth: control.tileWidth + 24
        cellHeight: control.tileHeight + 16
        boundsBehavior: Flickable.StopAtBounds
        model: control.items
        Accessible.role: Accessible.List
        // One Tab stop: the focus goes to the current tile, the arrows move it and the grid
        // scrolls to keep it in view.
        activeFocusOnTab: count > 0
        keyNavigationEnabled: true
        delegate: FocusScope {
            required property int index
            required property var model
            width: grid.cellWidth
            height: grid.cellHeight
            z: tile.hovering ? 1 : 0
            EpisodeCover {
                id: tile
                objectName: "episodeCover_" + parent.index
                focus: true
                item: parent.model.item !== undefined ? parent.model.item : parent.model.modelData
                serverId: control.serverId
                width: control.tileWidth
                height: control.tileHeight
                imagePriority: control.imagePriority
                showRemoveFromResume: control.showRemoveFromResume
            }
        }
    }
    FluWheelScroller {
        anchors.fill: grid
        flickable: grid
    }
}
