import QtQuick
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// One paged list: a tab of the library screen or the body of the filtered list screen. The
// control bar stands above the cover grid; with no items the error view (after a failed reload) or
// the empty view (after an empty one) takes the grid's place; a reload started without items on
// screen shows the full-page loading indicator. Reaching the end of the grid asks for the next page
// from the number of items loaded.
Item {
    id: page

    property ViewListHolder holder: null
    // The library screen's shuffle (the all-items tab of a library that has one).
    property bool canShuffle: false
    signal shuffleRequested()

    readonly property PagedListController controller: holder ? holder.controller : null
    readonly property bool _busyFullPage: holder !== null && holder.fullPageRefresh

    ViewControllerWidget {
        id: bar
        objectName: "listBar"
        width: parent.width - 32
        x: 16
        total: page.controller ? page.controller.total : 0
        sortMenu: page.holder && page.holder.showSort ? page.holder.sortMenu : []
        sortBy: page.holder ? page.holder.sortBy : ""
        sortOrder: page.holder ? page.holder.sortOrder : "descending"
        newKeyOrder: page.holder ? page.holder.newKeyOrder : "descending"
        playState: page.holder ? page.holder.filter.playState : "all"
        isFavorite: page.holder ? page.holder.filter.favoritesOnly : false
        genres: page.holder ? page.holder.filter.genres : []
        tags: page.holder ? page.holder.filter.tags : []
        years: page.holder ? page.holder.filter.years : []
        studios: page.holder ? page.holder.filter.studios : []
        officialRatings: page.holder ? page.holder.filter.officialRatings : []
        showFavorites: page.holder ? page.holder.offersFavoriteSection : false
        showGenres: page.holder ? page.holder.offersGenreSection : false
        showTags: page.holder ? page.holder.offersTagSection : false
        showStudios: page.holder ? page.holder.offersStudioSection : false
        filterValues: page.holder && page.holder.showFilter ? page.holder.filterValues.state : null
        sortAction: page.holder && page.holder.showSort
                    ? function(sortBy, sortOrder) { page.holder.setSortByName(sortBy, sortOrder) } : null
        filterAction: page.holder && page.holder.showFilter
                      ? function(filter) { page.holder.setLibraryFilter(filter) } : null
        coverTypeAction: page.holder && page.holder.showCoverType
                         ? function() { page.holder.toggleCoverType() } : null
        shuffleAction: page.canShuffle ? function() { page.shuffleRequested() } : null
    }

    LoadMoreController { id: paging }

    LoadMoreListener {
        id: listener
        objectName: "loadMoreListener"
        anchors.top: bar.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        width: parent.width
        visible: page.controller !== null && !page.controller.showError && !page.controller.showEmpty
        controller: paging
        pagedList: page.controller
        flickable: grid.item ? grid.item.view : null // qmllint disable type

        Loader {
            id: grid
            anchors.fill: parent
            sourceComponent: page.holder && page.holder.episodeGrid ? episodeGrid : itemGrid
        }
    }

    Component {
        id: itemGrid
        ItemCoverGrid {
            objectName: "listGrid"
            items: page.controller ? page.controller.model : null
            serverId: page.holder ? page.holder.serverId : undefined
            maxItemWidth: page.holder ? page.holder.itemWidth : 144
            aspectRatio: page.holder ? page.holder.aspectRatio : 2 / 3
            imagePriority: page.holder ? page.holder.imagePriority : ["primary", "backdrop", "thumb"]
            showYear: page.holder ? page.holder.showYear : false
            crossAxisSpacing: 24
            mainAxisSpacing: 16
        }
    }
    Component {
        id: episodeGrid
        EpisodeCoverGrid {
            objectName: "listGrid"
            items: page.controller ? page.controller.model : null
            serverId: page.holder ? page.holder.serverId : undefined
            imagePriority: page.holder ? page.holder.imagePriority : ["thumb", "backdrop", "primary"]
            showRemoveFromResume: page.holder !== null && page.holder.kind === "resume"
        }
    }

    ZelvoError {
        objectName: "errorView"
        anchors.fill: listener
        visible: page.controller !== null && page.controller.showError && !page._busyFullPage
        onRetry: page.holder.retry()
    }

    ZelvoEmpty {
        objectName: "emptyView"
        anchors.fill: listener
        visible: page.controller !== null && page.controller.showEmpty && !page._busyFullPage
    }

    ZelvoLoading {
        objectName: "fullPageLoading"
        anchors.fill: listener
        visible: page._busyFullPage
    }
}
