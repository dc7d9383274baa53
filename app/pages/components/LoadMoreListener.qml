import QtQuick
import Zelvo.Fluent
import ZelvoApp

// Wraps a scrolling list (its child, also given as `flickable`) and runs the paging contract of a
// LoadMoreController: `refresh` when the controller's refresh flag turns on, `load` when its loading
// flag does; the flag goes on when a scroll lands exactly on the end of the list, or, while the list
// cannot scroll at all, after each page that brought items (so a first page that fits the view still
// gets the rest). While a refresh runs, a busy panel covers the list.
//
// With `pagedList` (a screen's PagedListController) the listener calls its refresh() / loadMore()
// itself and finishes the flags from its status. When a further page failed, the end of the list
// asks for nothing more by itself: a panel at the bottom says that no more items could be loaded
// and offers the retry (the failure itself was told once, as a toast).
Item {
    id: control

    default property alias content: holder.data
    property Flickable flickable: null
    property LoadMoreController controller: null
    property PagedListController pagedList: null
    // Without a paged list: whether the last page brought items (lets a short list fill its view).
    property alias lastPageBroughtItems: hook.lastPageBroughtItems

    signal refresh()
    signal load()

    readonly property bool _horizontal: flickable !== null && flickable.orientation !== undefined // qmllint disable type
                                        && flickable.orientation === ListView.Horizontal

    function _offset() {
        return _horizontal ? flickable.contentX - flickable.originX + flickable.leftMargin
                           : flickable.contentY - flickable.originY + flickable.topMargin
    }
    function _maxExtent() {
        const extent = _horizontal
                ? flickable.contentWidth + flickable.leftMargin + flickable.rightMargin - flickable.width
                : flickable.contentHeight + flickable.topMargin + flickable.bottomMargin - flickable.height
        return Math.max(0, extent)
    }
    // The offset of the last scroll seen: only a move towards the end can land on it.
    property real _lastOffset: 0
    function _onScroll() {
        if (!flickable)
            return
        const max = _maxExtent()
        const offset = _offset()
        const forward = offset > _lastOffset
        _lastOffset = offset
        // A view that settles back by a fraction of a pixel after a page was appended (its size
        // not yet grown) is no landing on the end: that would ask for one more page at once.
        if (!forward)
            return
        // Sub-pixel rounding of the view's geometry must not hide a landing on the end.
        hook.scrolled(Math.abs(offset - max) < 0.5 ? max : offset, max)
    }
    function _checkFill() {
        if (flickable)
            hook.viewChanged(_maxExtent() > 0.5)
    }

    // The fill check runs once at the next turn of the event loop, however many changes asked for
    // it in this one. A timer of the listener's own and not Qt.callLater: the timer goes with the
    // listener, while a call queued by Qt.callLater could still run after the page holding the
    // listener had been torn down, its QML context gone (a crash).
    Timer {
        id: fillCheck
        interval: 0
        onTriggered: control._checkFill()
    }

    LoadMoreHook {
        id: hook
        controller: control.controller
        pagedList: control.pagedList
        onRefreshRequested: control.refresh()
        onLoadRequested: control.load()
        onPageArrived: fillCheck.restart()
    }

    Connections {
        target: control.flickable
        function onContentYChanged() { if (!control._horizontal) control._onScroll() }
        function onContentXChanged() { if (control._horizontal) control._onScroll() }
        function onContentHeightChanged() { fillCheck.restart() }
        function onContentWidthChanged() { fillCheck.restart() }
        function onHeightChanged() { fillCheck.restart() }
        function onWidthChanged() { fillCheck.restart() }
    }
    Connections {
        target: hook
        function onLastPageBroughtItemsChanged() { fillCheck.restart() }
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    Rectangle {
        id: failure
        objectName: "loadMoreFailure"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 32, failureRow.implicitWidth + 32)
        height: failureRow.implicitHeight + 20
        visible: hook.loadFailed && !(control.controller !== null && control.controller.isRefreshing)
        radius: 8
        color: FluTheme.dark ? Qt.rgba(45 / 255, 45 / 255, 45 / 255, 0.97) : Qt.rgba(249 / 255, 249 / 255, 249 / 255, 0.97)
        border.width: 1
        border.color: FluTheme.dividerColor
        FluShadow { radius: 8; elevation: 4; color: "#000000" }

        Row {
            id: failureRow
            anchors.centerIn: parent
            spacing: 16
            FluText {
                objectName: "loadMoreFailureText"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, control.width - 32 - 32 - 16 - retryMore.width)
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: S.loadMoreFailure
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            FluButton {
                id: retryMore
                objectName: "loadMoreRetry"
                anchors.verticalCenter: parent.verticalCenter
                text: S.retry
                Accessible.name: text
                onClicked: hook.retryLoad()
            }
        }
    }

    Item {
        objectName: "loadMoreRefreshCover"
        anchors.fill: parent
        visible: control.controller !== null && control.controller.isRefreshing
        ZelvoLoading {
            anchors.fill: parent
            withBackground: true
        }
    }
}
