import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The smallest list screen on the list kit: a poster grid bound to a PagedListController, paged by a
// LoadMoreListener, with the error view (Retry reloads) and the empty view in place of the grid.
Item {
    id: screen
    property PagedListController pagedList
    property var serverId
    property real maxItemWidth: 144

    LoadMoreController { id: paging; objectName: "paging" }

    LoadMoreListener {
        id: listener
        objectName: "listener"
        anchors.fill: parent
        flickable: grid.view
        controller: paging
        pagedList: screen.pagedList
        visible: screen.pagedList !== null && !screen.pagedList.showError && !screen.pagedList.showEmpty

        ItemCoverGrid {
            id: grid
            objectName: "posterGrid"
            anchors.fill: parent
            items: screen.pagedList ? screen.pagedList.model : null
            serverId: screen.serverId
            maxItemWidth: screen.maxItemWidth
            showYear: true
        }
    }
    ZelvoError {
        objectName: "listError"
        anchors.fill: parent
        visible: screen.pagedList !== null && screen.pagedList.showError
        onRetry: paging.callRefresh()
    }
    ZelvoEmpty {
        objectName: "listEmpty"
        anchors.fill: parent
        visible: screen.pagedList !== null && screen.pagedList.showEmpty
    }
    Component.onCompleted: paging.callRefresh()
}
