import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The frame of every page with a holder (a PageHolder): it opens the holder once with the route
// page the router hands over and closes it when the page goes, and shows by the holder's status the
// loading indicator (`loadingView`), the error view with its retry (`errorView`), or the page's
// content (its children) once the holder has something to show.
//
//     PageScaffold {
//         id: page
//         objectName: "seasonScreen"
//         holder: SeasonPageHolder { id: holder }
//         Flickable { anchors.fill: parent; ... holder.item ... }
//     }
Item {
    id: scaffold

    // Handed over by the router.
    property var routePage
    property PageHolder holder
    // The holder has something to show: the content is visible.
    readonly property bool success: holder !== null && holder.status === LoadStatus.Success
    // The page's content, shown over the whole page while `success`.
    default property alias content: body.data

    function _open() {
        if (routePage && holder)
            holder.open(routePage)
    }
    onRoutePageChanged: _open()
    onHolderChanged: _open()
    Component.onCompleted: _open()
    Component.onDestruction: if (holder) holder.close()

    // The loading and error views are made the first time their status comes, then kept: a page
    // shown from the response cache never shows its ring, and most pages never fail.
    component KeptView: Loader {
        required property bool shown
        property bool _made: false
        onLoaded: _made = true
        anchors.fill: parent
        active: shown || _made
        visible: shown
    }
    KeptView {
        shown: scaffold.holder !== null && scaffold.holder.status === LoadStatus.Loading
        sourceComponent: ZelvoLoading { objectName: "loadingView" }
    }
    KeptView {
        shown: scaffold.holder !== null && scaffold.holder.status === LoadStatus.Failure
        sourceComponent: ZelvoError {
            objectName: "errorView"
            onRetry: scaffold.holder.retry() // qmllint disable unqualified
        }
    }
    Item {
        id: body
        anchors.fill: parent
        visible: scaffold.success
    }
}
