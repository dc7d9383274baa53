import QtQuick
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The search page: it has no text box of its own, it searches the text of the shell's search box
// (`homeState.searchText`), 500 ms after the last keystroke, at once when the box is cleared or
// already holds text when the page opens. A sideways row of toggles (federated search, when the page
// has a current server, then the item types) stands above the results. Federated, a tab row shows
// "All" (a section per server that found items) and one tab per server with its picture; otherwise
// the current server's results show alone. Each tab keeps its list (and scroll position) while
// another is shown.
PageScaffold {
    id: root
    objectName: "searchScreen"

    property var homeState: null

    holder: SearchScreenHolder {
        id: holder
        objectName: "searchHolder"
    }

    onHomeStateChanged: {
        if (homeState && homeState.searchText !== "")
            holder.textChanged(homeState.searchText, 0)
    }
    Connections {
        target: root.homeState
        function onSearchTextChanged() { holder.textChanged(root.homeState.searchText) }
    }

    function _tabNames() {
        const names = [S.all]
        const results = holder.serverResults // qmllint disable type
        for (let i = 0; i < results.length; ++i)
            names.push(results[i].name)
        return names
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
            FluToggleButton {
                objectName: "federatedSearchToggle"
                visible: holder.hasCurrentServer
                text: S.federatedSearch
                Accessible.name: text
                checked: holder.federated
                onClicked: {
                    holder.setFederated(!holder.federated)
                    checked = Qt.binding(() => holder.federated)
                }
            }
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

    FluTabRow {
        id: tabs
        objectName: "searchTabs"
        visible: holder.federated
        anchors.top: toggleRow.bottom
        anchors.topMargin: visible ? 8 : 0
        x: 12
        width: parent.width - 24
        height: visible ? 40 : 0
        model: root._tabNames()
        currentIndex: holder.tabIndex
        tabIcon: Component {
            EmbyAvatar {
                readonly property int tabIndex: parent ? parent.tabIndex : 0 // qmllint disable type
                readonly property var server: tabIndex > 0 && tabIndex <= holder.serverResults.length
                                              ? holder.serverResults[tabIndex - 1] : null
                size: server ? 16 : 0
                iconSource: server ? server.iconSource : ""
                avatarSource: server ? server.avatarSource : ""
                isJellyfin: server ? server.isJellyfin : false
            }
        }
        onTabClicked: (index) => {
            holder.selectTab(index)
            // The holder's tab is the truth (a deleted server's tab moves the others).
            currentIndex = Qt.binding(() => holder.tabIndex)
        }
    }

    Item {
        id: results
        anchors.top: tabs.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom
        width: parent.width

        // Made only while federated: off, the page is the current server's list alone.
        Loader {
            anchors.fill: parent
            active: holder.federated
            visible: holder.federated && holder.tabIndex === 0
            sourceComponent: Component {
                FederatedSearchResult {
                    objectName: "federatedSearchResult"
                    searchHolder: holder
                }
            }
        }

        Repeater {
            model: holder.serverResults // qmllint disable type
            delegate: SearchResultList {
                required property int index
                required property var modelData
                objectName: "searchResultList_" + modelData.serverId
                anchors.fill: parent
                result: modelData
                visible: holder.tabIndex === index + 1
                onRetry: holder.retry()
            }
        }
    }
}
