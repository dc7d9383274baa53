import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// One paged list: a tab of the library screen or the body of the filtered list screen. The
// control bar stands above the cover grid; with no items the error view (after a failed reload) or
// the empty view (after an empty one) takes the grid's place; a reload started without items on
// screen shows the full-page loading indicator. Reaching the end of the grid asks for the next page.
Item {
    id: page

    property ViewListHolder holder: null
    // The library screen's shuffle (the all-items tab of a library that has one).
    property bool canShuffle: false
    signal shuffleRequested()

    readonly property PagedListController controller: holder ? holder.controller : null

    ViewListBar {
        id: bar
        objectName: "listBar"
        width: parent.width
        holder: page.holder
        canShuffle: page.canShuffle
        onShuffleRequested: page.shuffleRequested()
    }

    GridView {
        id: grid
        objectName: "listGrid"
        anchors.top: bar.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        clip: true
        visible: page.controller && !page.controller.showError && !page.controller.showEmpty
        model: page.controller ? page.controller.model : null
        readonly property real tileWidth: page.holder ? page.holder.itemWidth : 144
        readonly property real tileHeight: tileWidth / (page.holder ? page.holder.aspectRatio : 1)
        cellWidth: tileWidth + 24
        cellHeight: tileHeight + 16 + (page.holder && page.holder.showYear ? 44 : 26)
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: cellHeight
        delegate: ViewListTile {
            width: grid.tileWidth
            tileHeight: grid.tileHeight
            showYear: page.holder ? page.holder.showYear : false
            onOpened: (row) => page.holder.open(row)
        }
        // The end of the grid asks for the next page, from the number of items loaded; a page
        // already on its way is not asked for twice.
        onAtYEndChanged: page._loadMoreAtEnd()
        onCountChanged: Qt.callLater(page._loadMoreAtEnd)
        T.ScrollBar.vertical: FluScrollBar { }
    }

    function _loadMoreAtEnd() {
        if (!controller || controller.busy || grid.count === 0)
            return
        if (grid.atYEnd && grid.contentHeight > grid.height)
            controller.loadMore()
    }

    FluWheelScroller {
        anchors.fill: grid
        flickable: grid
    }

    Item {
        objectName: "errorView"
        anchors.fill: grid
        visible: page.controller !== null && page.controller.showError && !page.holder.fullPageRefresh
        Column {
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            spacing: 12
            FluIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                iconSource: FluentIcons.ErrorBadge
                iconSize: 64
                iconColor: FluTheme.fontTertiaryColor
            }
            FluText {
                objectName: "errorText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: page.controller ? page.controller.errorText : ""
                color: FluTheme.fontSecondaryColor
            }
            FluFilledButton {
                objectName: "retryButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: S.retry
                Accessible.name: text
                onClicked: page.holder.retry()
            }
        }
    }

    ZelvoEmpty {
        objectName: "emptyView"
        anchors.fill: grid
        visible: page.controller !== null && page.controller.showEmpty && !page.holder.fullPageRefresh
    }

    FluProgressRing {
        objectName: "fullPageLoading"
        anchors.centerIn: grid
        visible: page.holder !== null && page.holder.fullPageRefresh
    }
}
