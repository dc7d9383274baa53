import QtQuick
import Zelvo.Fluent
import ZelvoApp

// One server's results on the search page: the progress view while its first page loads, the empty
// view when it found nothing, the error view when it failed (Retry searches again), else a grid of
// covers that asks for the next 50 when a scroll reaches its end. A failed further page is silent:
// the paging is released a second later, so scrolling to the end tries again. There is no end
// state: at the end of the results each new landing on the end asks again. The covers act on the
// list's server.
Item {
    id: root

    property SearchServerResult result: null
    signal retry()

    readonly property string status: result ? result.status : "none"
    // A wide window: its shorter side at least 600 (as App::isTablet decides).
    readonly property bool wide: Math.min(root.Window.width, root.Window.height) >= 600
    readonly property bool portrait: result ? result.portrait : true

    LoadMoreController { id: paging }
    Timer {
        id: releaseAfterFailure
        interval: 1000
        onTriggered: paging.finishLoad()
    }
    // After every change of the entry the paging learns whether the page it asked for is in.
    Connections {
        target: root.result
        function onRebuilt() {
            if (root.result.loadMoreStatus === "loading")
                return
            if (root.result.loadMoreStatus === "failure")
                releaseAfterFailure.restart()
            else
                paging.finishLoad()
        }
    }

    LoadMoreListener {
        id: listener
        objectName: "loadMoreListener"
        anchors.fill: parent
        visible: root.status === "success" && root.result.model.count > 0
        controller: paging
        flickable: grid.view
        lastPageBroughtItems: root.result ? root.result.lastPageBroughtItems : false
        onLoad: root.result.loadMore()

        ItemCoverGrid {
            id: grid
            objectName: "searchGrid"
            anchors.fill: parent
            items: root.result ? root.result.model : null
            serverId: root.result ? root.result.serverId : undefined
            imagePriority: ["primary", "backdrop", "thumb"]
            showYear: true
            aspectRatio: root.portrait ? 2 / 3 : 16 / 9
            maxItemWidth: root.portrait ? (root.wide ? 144 : 96) : (root.wide ? 184 : 152)
            crossAxisSpacing: root.wide ? 24 : 16
            mainAxisSpacing: root.wide ? 16 : 8
        }
    }

    ZelvoLoading {
        objectName: "searchLoading"
        anchors.fill: parent
        visible: root.status === "loading"
    }

    ZelvoEmpty {
        objectName: "emptyView"
        anchors.fill: parent
        visible: root.status === "success" && root.result.model.count === 0
    }

    ZelvoError {
        objectName: "errorView"
        anchors.fill: parent
        visible: root.status === "failure"
        onRetry: root.retry()
    }
}
