pragma ComponentBehavior: Bound
import QtQuick
import Zelvo.Fluent
import ZelvoApp

// A horizontal row of landscape tiles inside `padding`, with eased wheel scrolling and the row
// arrows. Tiles are `itemWidth` × coverScale wide, or as many whole tiles of at least `minItemWidth`
// as the inner width holds. `selectedItem` and `pendingItem` (compared by id) mark a tile selected or
// loading; `tapAction` replaces each tile's navigation. `jumpToIndex(i)` (also through a
// `controller`) brings tile i to the middle of the row.
//
// `items`: an ItemListModel (its "item" role) or a JS array of items.
Item {
    id: control

    property var items
    property real leftPadding: 16
    property real rightPadding: 16
    property real topPadding: 0
    property real bottomPadding: 0
    property real itemWidth: 0
    property real minItemWidth: 200
    property real spacing: 16
    property var imagePriority: ["primary", "backdrop", "thumb"]
    property bool showRemoveFromResume: false
    property bool numberedTitle: false
    property EpisodeCoverListController controller: null
    property bool scrollable: true
    property var tapAction: null
    property var selectedItem: null
    property var pendingItem: null
    property var serverId: Router.shellServer ? Router.shellServer.serverId : undefined
    // What a screen reader calls the row (its title).
    property string accessibleName: ""

    readonly property alias view: list
    readonly property real captionHeight: CoverTiles.episodeCaptionHeight(numberedTitle) + topPadding + bottomPadding
    readonly property real tileWidth: itemWidth > 0
                                      ? itemWidth * CoverTiles.coverScale
                                      : CoverTiles.rowTiles(width, minItemWidth, spacing, leftPadding + rightPadding).width

    implicitHeight: tileWidth * 9 / 16 + captionHeight
    height: implicitHeight

    onControllerChanged: if (controller) controller.list = control
    Component.onCompleted: if (controller) controller.list = control

    readonly property string _selectedId: selectedItem ? CoverTiles.itemId(selectedItem) : ""
    readonly property string _pendingId: pendingItem ? CoverTiles.itemId(pendingItem) : ""
    // Animates the row so tile `index` stands in the middle; nothing for an index outside the row.
    function jumpToIndex(index) {
        const offset = CoverTiles.jumpToIndexOffset(index, list.count, tileWidth, leftPadding, rightPadding,
                                                    spacing, list.width)
        if (offset === undefined)
            return false
        arrows.scroller.animateTo(list.originX - leftPadding + offset, 300)
        return true
    }

    ListScrollController {
        id: arrows
        anchors.fill: parent
        flickable: list
        leftInset: 16
        rightInset: 16
        bottomInset: control.captionHeight

        ListView {
            id: list
            objectName: "episodeCoverRow"
            anchors.fill: parent
            anchors.topMargin: control.topPadding
            anchors.bottomMargin: control.bottomPadding
            orientation: ListView.Horizontal
            leftMargin: control.leftPadding
            rightMargin: control.rightPadding
            spacing: control.spacing
            clip: false
            interactive: control.scrollable
            boundsBehavior: Flickable.StopAtBounds
            model: control.items
            // One Tab stop: the focus goes to the current tile, Left and Right move it along the
            // row, which scrolls to keep it in view.
            activeFocusOnTab: count > 0
            keyNavigationEnabled: true
            Accessible.role: Accessible.List
            Accessible.name: control.accessibleName
            delegate: EpisodeCover {
                required property int index
                required property var model
                objectName: "episodeCover_" + index
                item: model.item !== undefined ? model.item : model.modelData
                serverId: control.serverId
                width: control.tileWidth
                height: control.tileWidth * 9 / 16 + CoverTiles.episodeCaptionHeight(control.numberedTitle)
                imagePriority: control.imagePriority
                showRemoveFromResume: control.showRemoveFromResume
                numberedTitle: control.numberedTitle
                tapAction: control.tapAction
                readonly property string itemId: CoverTiles.itemId(item)
                isSelected: control._selectedId !== "" && control._selectedId === itemId
                isLoading: control._pendingId !== "" && control._pendingId === itemId
            }
        }
    }
}
