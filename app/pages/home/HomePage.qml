import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The home page of the shell's current server (route "/"): the recommendation carousel, then the
// continue-watching, next-up and library rows (libraries first while recommendations are off),
// then one row of latest items per library. Rows are built up to two window heights beyond the
// visible area; each row keeps its own tiles model, changed in place. The sections show as they
// load: the page has no loading or error view of its own.
PageScaffold {
    id: page
    objectName: "homePage"

    holder: HomePageHolder {
        id: homeHolder
        shown: page.visible
    }

    Component.onCompleted: {
        // The home root page has no server of its own: it shows the shell's current server.
        const id = Router.shellServer.serverId
        if (id !== null && id !== undefined)
            homeHolder.openServer(id)
    }

    Connections {
        target: homeHolder
        function onScrollToTopRequested(durationMs) {
            // Already at the top (a page just opened for another server): it stays there and
            // follows the top as the carousel arrives, which a running animation would prevent.
            if (list._atTop) {
                list.contentY = list.originY
                return
            }
            list._toTop = true
            scroller.animateTo(list.originY, durationMs)
        }
    }

    ListView {
        id: list
        objectName: "homeList"
        anchors.fill: parent
        visible: !homeHolder.signInNeeded
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // The rows up to two window heights below the view; at the start, once the first screen is
        // drawn and its pictures have come: the rows in view and their pictures wait for no row
        // below them.
        cacheBuffer: AppShell.firstScreenSettled ? Math.max(0, 2 * (page.Window.height > 0 ? page.Window.height : page.height)) : 0
        model: homeHolder.rowModel // qmllint disable type
        reuseItems: false

        // The header grows when the recommendations arrive after the rows: a page still at its
        // top stays at the top (the carousel shown whole) instead of keeping the rows in place.
        property bool _atTop: true
        // A scroll to the top under way: it ends on the top as it is then, wherever the carousel
        // moved it meanwhile.
        property bool _toTop: false
        onContentYChanged: _atTop = contentY <= originY + 0.5
        onOriginYChanged: if (_atTop) contentY = originY

        header: HomeAppBar {
            width: list.width
            holder: homeHolder
            windowHeight: page.Window.height > 0 ? page.Window.height : page.height
            // The carousel's share of the viewport; 0 while the page (or its branch) is hidden.
            visibleFraction: page.visible
                             ? rules.visibleFraction(y - list.contentY, pageHeight, 0, list.height) : 0
        }
        delegate: HomeRowView {
            width: list.width
            holder: homeHolder
        }
        footer: Item { width: 1; height: 16 }

        T.ScrollBar.vertical: FluScrollBar { }

        // The keyboard: Tab goes from the carousel through the rows in their order, Up and Down
        // go from row to row (the list's own keys), Down from the carousel to the current row and
        // Up from the first row to the carousel.
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Down && list._headerFocused() && list.currentItem) {
                list.currentItem.forceActiveFocus(Qt.TabFocusReason)
                event.accepted = true
            }
        }
        function _headerFocused() {
            for (let item = Window.activeFocusItem; item; item = item.parent) {
                if (item === list.headerItem)
                    return true
            }
            return false
        }
        FluViewFocusOrder { view: list }
    }
    // Up from the first row (the list leaves it): the carousel, when it shows.
    Keys.onUpPressed: (event) => {
        event.accepted = list.currentIndex === 0 && !list._headerFocused() && list.headerItem !== null
                         && list.headerItem.focusCarousel() // qmllint disable type
    }
    // Beneath the rows: a row under the pointer may take a sideways step first.
    FluWheelScroller {
        id: scroller
        flickable: list
        underContent: true
        onScrollingChanged: {
            if (!scrolling && list._toTop) {
                list._toTop = false
                list.contentY = list.originY
            }
        }
    }

    HomeRecommendRules { id: rules }

    // The server's saved sign-in cannot be read here: nothing is asked of it, and the page says
    // so, with the way back in (the server's dialog, asking for the password).
    Item {
        objectName: "homeSignInNeeded"
        anchors.fill: parent
        visible: homeHolder.signInNeeded

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(0, (parent.height - height) / 2 * 0.8)
            width: Math.min(parent.width - 32, 420)
            spacing: 12

            FluIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                iconSource: 0xE897 // lock
                iconSize: 48
                iconColor: FluTheme.fontSecondaryColor
            }
            FluText {
                objectName: "homeSignInNeededTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font: FluTextStyle.Subtitle
                text: S.serverSignInNeeded
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            FluText {
                objectName: "homeSignInNeededText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font: FluTextStyle.Body
                color: FluTheme.fontSecondaryColor
                text: S.serverSignInNeededDescription
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            FluFilledButton {
                objectName: "homeSignInButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: S.signInAgain
                Accessible.name: text
                onClicked: page.openSignIn()
            }
        }
    }

    // The server's dialog, to sign in again; signed in, the page loads by itself.
    function openSignIn() {
        const url = AppShell.componentUrl("ServerDialog")
        if (url.toString() === "") // qmllint disable type
            return null
        const component = Qt.createComponent(url)
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return null
        }
        const dialog = component.createObject(page, { serverId: homeHolder.serverId, signInAgain: true })
        if (!dialog)
            return null
        dialog.closed.connect(() => dialog.destroy())
        dialog.open()
        return dialog
    }
}
