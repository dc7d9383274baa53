import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The search page: it has no text box of its own, it searches the text of the shell's search box
// (`homeState.searchText`), 500 ms after the last keystroke, at once when the box is cleared or
// already holds text when the page opens. A sideways row of type toggles stands above the results
// of the current server: a cover grid that pages in further results at its end, or the loading,
// empty or error view (whose retry searches again).
Item {
    id: root
    objectName: "searchScreen"

    property var routePage: null
    property var homeState: null

    SearchScreenHolder {
        id: holder
        objectName: "searchHolder"
        routePage: root.routePage
    }

    readonly property PagedListController controller: holder.controller
    // A wide window: its shorter side at least 600 (as App::isTablet decides).
    readonly property bool wide: Math.min(root.Window.width, root.Window.height) >= 600

    onHomeStateChanged: {
        if (homeState && homeState.searchText !== "")
            holder.textChanged(homeState.searchText, 0)
    }
    Connections {
        target: root.homeState
        function onSearchTextChanged() { holder.textChanged(root.homeState.searchText) }
    }

    Flickable {
        id: toggleRow
        objectName: "searchTypeRow"
        x: 16
        y: 12
        width: parent.width - 32
        height: toggles.height
        contentWidth: toggles.width
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: toggles
            spacing: 8
            Repeater {
                model: holder.filterLabelKeys
                delegate: FluToggleButton {
                    required property int index
                    required property string modelData
                    objectName: "searchType_" + modelData
                    text: S[modelData]
                    Accessible.name: text
                    checked: holder.filter[index] === true
                    onClicked: {
                        holder.setFilterFlag(index, !(holder.filter[index] === true))
                        // The holder's flags are the truth (the last type on stays on).
                        checked = Qt.binding(() => holder.filter[index] === true)
                    }
                }
            }
        }
    }

    LoadMoreController { id: paging }

    LoadMoreListener {
        id: listener
        objectName: "loadMoreListener"
        anchors.top: toggleRow.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom
        width: parent.width
        visible: holder.status === "success" && root.controller !== null && root.controller.model.count > 0
        controller: paging
        pagedList: root.controller
        flickable: grid.view

        ItemCoverGrid {
            id: grid
            objectName: "searchGrid"
            anchors.fill: parent
            items: root.controller ? root.controller.model : null
            serverId: holder.serverId
            imagePriority: ["primary", "backdrop", "thumb"]
            showYear: true
            aspectRatio: holder.portrait ? 2 / 3 : 16 / 9
            maxItemWidth: holder.portrait ? (root.wide ? 144 : 96) : (root.wide ? 184 : 152)
            crossAxisSpacing: root.wide ? 24 : 16
            mainAxisSpacing: root.wide ? 16 : 8
        }
    }

    ZelvoLoading {
        objectName: "searchLoading"
        anchors.fill: listener
        visible: holder.status === "loading"
    }

    ZelvoEmpty {
        objectName: "emptyView"
        anchors.fill: listener
        visible: holder.status === "success" && root.controller !== null && root.controller.model.count === 0
    }

    ZelvoError {
        objectName: "errorView"
        anchors.fill: listener
        visible: holder.status === "failure"
        onRetry: holder.retry()
    }
}
