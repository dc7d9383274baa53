import QtQuick
import Zelvo.Fluent
import ZelvoApp

// A section showing a list of items as one row of tiles (ItemCoverList, 16 in from the sides, 16
// between tiles): portrait tiles 144 wide at 2:3 when the list's images are mostly upright (or have
// no shape at all), else landscape tiles 216 wide at 16:9, both times the setting coverScale. An
// empty or absent list hides the whole section.
//
// `items`: a JS array or list of items (Item values or their JSON form), or an ItemListModel.
DetailSection {
    id: section

    property var items: []
    property var serverId: Router.shellServer ? Router.shellServer.serverId : undefined
    // Title lines under a tile and whether a year line follows them.
    property int maxLines: 1
    property bool showYear: false

    // A model's rows change without a new `items`: its revision has these read again.
    readonly property int _revision: items && items.revision !== undefined ? items.revision : 0
    readonly property int count: _revision >= 0 ? DetailFrame.count(items) : 0
    readonly property bool portrait: _revision >= 0 && DetailFrame.isVerticalImage(items)
    readonly property alias row: row

    shown: count > 0

    ItemCoverList {
        id: row
        objectName: section.objectName + "_row"
        width: section.width
        items: section.shown ? section.items : []
        serverId: section.serverId
        itemWidth: section.portrait ? 144 : 216
        aspectRatio: section.portrait ? 2 / 3 : 16 / 9
        spacing: 16
        maxLines: section.maxLines
        showYear: section.showYear
    }
}
