import QtQuick
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The main window shell: a title bar of our own (back button, title as the drag area, search box,
// caption buttons) over a navigation pane (home, favourites, federated vision, the server list,
// add server, settings) beside the current branch's navigator.
Item {
    id: page

    // The state screens below read: the search text (the search page follows it).
    readonly property alias homeState: homeState

    MyHomePageState {
        id: homeState
        onSearchFocusReleased: if (searchBox.activeFocus) body.forceActiveFocus()
    }

    WindowAgent { id: agent }

    // The keyboard focus stays in sight: a page, a list or the pane scrolls to the control Tab or
    // an arrow moved it to.
    FluFocusFollower { item: page }

    Component.onCompleted: {
        homeState.start()
        // The root screen is made before it is put into the window: the agent takes the window
        // once the shell is in it (the title bar then moves and maximises it, the edges resize it).
        agent.attach(page)
        agent.setTitleBar(titleBar)
        agent.setSystemButton(WindowAgent.Minimize, appBar.buttonMinimize)
        agent.setSystemButton(WindowAgent.Maximize, appBar.buttonMaximize)
        agent.setSystemButton(WindowAgent.Close, appBar.buttonClose)
        agent.setHitTestVisible(backButton)
        agent.setHitTestVisible(searchBox)
        // Back on the search page after a rebuild: typing goes to the search box at once.
        if (homeState.searchShouldHaveFocus())
            Qt.callLater(() => searchBox.forceActiveFocus()) // qmllint disable type
    }

    Item {
        id: titleBar
        objectName: "titleBar"
        width: parent.width
        height: 50

        FluIconButton {
            id: backButton
            objectName: "backButton"
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            iconSource: FluentIcons.Back
            iconSize: 12
            disabled: !homeState.canPop
            // No tool tip of its own: screen readers get the arrow's meaning.
            Accessible.name: "Back"
            onClicked: homeState.pressBack()
        }
        FluText {
            id: title
            objectName: "windowTitle"
            anchors.left: backButton.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: "Zelvo Kivra"
            font: FluTextStyle.Body
        }
        FluTextBox {
            id: searchBox
            objectName: "searchBox"
            anchors.centerIn: parent
            width: 320
            height: 32
            iconSource: FluentIcons.Search
            placeholderText: S.search
            Accessible.name: placeholderText
            backgroundComponent: FluTextBoxBackground { inputItem: searchBox; color: "transparent" }
            onTextChanged: homeState.searchText = text
            onActiveFocusChanged: homeState.searchFocusChanged(activeFocus)
            Connections {
                target: homeState
                function onSearchTextChanged() {
                    if (searchBox.text !== homeState.searchText)
                        searchBox.text = homeState.searchText
                }
            }
        }
        FluAppBar {
            id: appBar
            objectName: "captionButtons"
            anchors.right: parent.right
            anchors.top: parent.top
            width: layoutStandardbuttons.implicitWidth
            dragEnabled: false
            // Close goes through the window helper: exit, or hide to the tray.
            closeClickListener: function() { if (Window.window) Window.window.close() }
        }
    }

    FluNavigationView {
        id: nav
        objectName: "navigationView"
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        openPaneWidth: 256
        paneOpen: homeState.compactOverlayOpen
        onPaneToggled: (open) => homeState.paneToggled(open)

        function syncIndex() { currentIndex = Router.currentBranch < 3 ? Router.currentBranch : -1 }
        Component.onCompleted: syncIndex()
        Connections {
            target: Router
            function onChanged() {
                nav.syncIndex()
                // Leaving the search page leaves the search box too, so that a click on it opens
                // the search page again.
                if (Router.currentPath !== "/search" && searchBox.activeFocus)
                    body.forceActiveFocus()
            }
        }

        items: [
            FluPaneItem { key: "/"; title: S.home; icon: FluentIcons.Home; onTap: homeState.pressFixedItem(0) },
            FluPaneItem { key: "/favorite"; title: S.favorites; icon: FluentIcons.Heart; onTap: homeState.pressFixedItem(1) },
            FluPaneItem { key: "/federated"; title: S.federatedVision; icon: FluentIcons.Globe; onTap: homeState.pressFixedItem(2) },
            FluPaneItemSeparator {},
            FluPaneItemHeader { title: S.servers; spacing: 8 }
        ]
        // The server list, once the program has one.
        scrollItem: Component {
            Loader {
                readonly property url listUrl: AppShell.componentUrl("ServerListView")
                width: parent ? parent.width : 0
                active: listUrl.toString() !== "" // qmllint disable type
                source: listUrl
                // Icon-only rows while the pane is compact or moving between its widths.
                onLoaded: {
                    if (item.compact !== undefined) // qmllint disable type
                        item.compact = Qt.binding(() => !nav.paneOpen)
                    if (item.animating !== undefined)
                        item.animating = Qt.binding(() => nav.paneAnimating)
                }
            }
        }
        footerItems: [
            FluPaneItemSeparator {},
            FluPaneItem { key: "addServer"; title: S.addServer; icon: FluentIcons.Add; onTap: page.openServerDialog() },
            FluPaneItem { key: "/settings"; title: S.settings; icon: FluentIcons.Settings; onTap: homeState.pressSettings() }
        ]

        FocusScope {
            id: body
            objectName: "shellBody"
            anchors.fill: parent
            Repeater {
                model: 4
                delegate: BranchNavigator {
                    required property int index
                    objectName: "branch" + index
                    anchors.fill: parent
                    branch: index
                    homeState: page.homeState
                    visible: Router.currentBranch === index
                }
            }
        }
    }

    // The back mouse button pops wherever it is pressed on the shell.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        onPressed: (mouse) => Router.handlePointerPress(mouse.buttons)
    }

    // The add-server dialog closes with the saved server's id, or with nothing when dismissed.
    function openServerDialog() {
        homeState.searchFocusReleased()
        const url = AppShell.componentUrl("ServerDialog")
        if (url.toString() === "") // qmllint disable type
            return null
        const component = Qt.createComponent(url)
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return null
        }
        const dialog = component.createObject(page)
        if (!dialog)
            return null
        if (dialog.finished !== undefined)
            dialog.finished.connect((serverId) => { homeState.serverDialogClosed(serverId); dialog.destroy() })
        dialog.open()
        return dialog
    }
}
