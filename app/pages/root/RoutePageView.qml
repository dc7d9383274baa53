import QtQuick
import ZelvoApp

// One page of a stack: the screen of its route, handed the page (`routePage`: arguments, key and
// its own current-server holder) and, when the screen has such a property, the shell's state
// (`homeState`: the search box's text). Home and favourites show the empty-servers hint while no server
// is current, federated vision too; a screen not yet in the program shows a placeholder (and is
// logged as a warning).
Item {
    id: view
    property var routePage
    property var homeState: null

    readonly property bool needsServer: routePage !== null && routePage !== undefined
                                        && (routePage.path === "/" || routePage.path === "/favorite"
                                            || routePage.path === "/federated")
    readonly property bool noServer: Router.shellServer.serverId === null
                                     || Router.shellServer.serverId === undefined
    // Home and favourites belong to one server: the router gives them new pages whenever the
    // shell's server changes, so their view decides once, when it is made. Following the server
    // here too would start the new server's page in the view that is about to go, beside the one
    // the new view starts.
    readonly property bool replacedWithTheServer: routePage !== null && routePage !== undefined
                                                  && (routePage.path === "/" || routePage.path === "/favorite")
    property bool _noServerWhenMade: noServer
    readonly property bool _withoutServer: replacedWithTheServer ? _noServerWhenMade : noServer

    Loader {
        id: loader
        objectName: "routePageLoader"
        anchors.fill: parent
        active: !(view.needsServer && view._withoutServer)
                && (view._shownOnce || (view._afterFirstFrame && AppShell.firstScreenSettled))
        source: view._source()
        onLoaded: {
            item.routePage = view.routePage
            if (item.homeState !== undefined)
                item.homeState = Qt.binding(() => view.homeState)
        }
    }
    // The hint is made once the page is first shown: the hidden branches' hints cost the start
    // (the shell's first frame) nothing.
    property bool _shownOnce: false
    onVisibleChanged: if (visible) _shownOnce = true
    Component.onCompleted: {
        if (visible)
            _shownOnce = true
        _noServerWhenMade = noServer   // from now on it stays
    }
    Loader {
        anchors.fill: parent
        active: view._shownOnce && !loader.active
        sourceComponent: ZelvoEmpty {
            objectName: "emptyServersHint"
            text: S.emptyServersHint
        }
    }

    // A page of a branch not shown at the start (favourites, federated vision) is made once the
    // window has drawn a frame with the shown one and, at the program's start, once that screen's
    // pictures have come: the hidden pages load in the background without holding that frame or
    // those pictures up. A window that draws nothing (started hidden) makes them after a second.
    property bool _afterFirstFrame: false
    property bool _synchronised: false
    Connections {
        target: view._afterFirstFrame || view._shownOnce ? null : view.Window.window
        function onAfterSynchronizing() { view._synchronised = true }
        function onFrameSwapped() { if (view._synchronised) view._afterFirstFrame = true }
    }
    Timer {
        interval: 1000
        running: !view._afterFirstFrame && !view._shownOnce
        onTriggered: view._afterFirstFrame = true
    }

    function _source() {
        if (!routePage)
            return ""
        // A route without its screen file is logged (route and type) and shows the placeholder.
        const url = AppShell.routePageUrl(routePage.path, routePage.pageType)
        return url.toString() !== "" ? url : Qt.resolvedUrl("RoutePlaceholderPage.qml")
    }
}
