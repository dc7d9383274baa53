pragma ComponentBehavior: Bound
import QtQuick
import Zelvo.Fluent
import ZelvoApp

// A horizontal row of poster tiles with 16 of padding at each end, eased wheel scrolling and the
// row arrows. Tiles are `itemWidth` × coverScale wide, or as many whole tiles of at least
// `minItemWidth` as the row's width holds, sharing it. The row is as high as a tile (picture plus
// caption); it does not clip, so a hovered tile's enlargement shows in full. Built lazily.
//
// `items`: an ItemListModel (its "item" role) or a JS array of items.
Item {
    id: control

    property var items
    // 0: computed from `minItemWidth`.
    property real itemWidth: 0
    property real minItemWidth: 144
    property real aspectRatio: 2 / 3
    property real spacing: 16
    property int maxLines: 1
    property bool showYear: false
    property bool scrollable: true
    property color placeholderColor: "transparent"
    property var serverId: Router.shellServer ? Router.shellServer.serverId : undefined
    // What a screen reader calls the row (its title).
    property string accessibleName: ""

    readonly property alias view: list
    readonly property real captionHeight: CoverTiles.itemCoverCaptionHeight(maxLines, showYear)
    readonly property real tileWidth: itemWidth > 0 ? itemWidth * CoverTiles.coverScale
                                                    : CoverTiles.rowTiles(width, minItemWidth, spacing).width
    readonly property real tileHeight: (aspectRatio > 0 ? tileWidth / aspectRatio : tileWidth) + captionHeight

    implicitHeight: tileHeight
    height: implicitHeight

    ListScrollController {
        id: arrows
        anchors.fill: parent
        flickable: list
        leftInset: 16
        rightInset: 16
        bottomInset: control.captionHeight

        ListView {
            id: list
            objectName: "itemCoverRow"
            anchors.fill: parent
            orientation: ListView.Horizontal
            leftMargin: 16
            rightMargin: 16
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
            delegate: ItemCover {
                required property int index
                required property var model
                objectName: "itemCover_" + index
                item: model.item !== undefined ? model.item : model.modelData
                serverId: control.serverId
                width: control.tileWidth
                height: control.tileHeight
                aspectRatio: control.aspectRatio
                maxLines: control.maxLines
                showYear: control.showYear
                placeholderColor: control.placeholderColor
            }
        }
    }
}
