import QtQuick
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The library screen: the library's name, a row of tabs and the selected tab's list. A tab's list
// starts when the tab is first shown and stays alive (items, scroll position, choices) while the
// screen is open. During a shuffle a full-window loading indicator covers the screen and takes its
// clicks.
Item {
    id: root

    property var routePage: null

    ViewScreenHolder {
        id: screen
        routePage: root.routePage
    }

    property int currentTab: 0
    // Which tabs were shown at least once (their pages stay).
    property var shownTabs: [true]

    FluText {
        id: header
        objectName: "viewTitle"
        x: 16
        y: 12
        width: parent.width - 32
        elide: Text.ElideRight
        textFormat: Text.PlainText
        font.pixelSize: 24
        font.bold: true
        text: screen.title
    }

    FluTabRow {
        id: tabRow
        objectName: "viewTabs"
        anchors.top: header.bottom
        anchors.topMargin: 8
        x: 12
        width: parent.width - 24
        model: screen.tabLabels
        currentIndex: root.currentTab
        onTabClicked: (index) => root.selectTab(index)
    }

    Item {
        id: body
        anchors.top: tabRow.bottom
        anchors.topMargin: 4
        anchors.bottom: parent.bottom
        width: parent.width

        Repeater {
            model: screen.tabNames
            delegate: Loader {
                id: tabLoader
                required property int index
                required property string modelData
                objectName: "tabPage_" + modelData
                anchors.fill: parent
                active: root.shownTabs[index] === true
                visible: index === root.currentTab
                sourceComponent: ViewListPage {
                    holder: screen.tab(tabLoader.index)
                    canShuffle: tabLoader.modelData === "all" && screen.canShuffle
                    onShuffleRequested: screen.shuffle()
                }
            }
        }
    }

    function selectTab(index) {
        if (index < 0 || index >= screen.tabNames.length)
            return
        if (shownTabs[index] !== true) {
            const shown = shownTabs.slice()
            shown[index] = true
            shownTabs = shown
        }
        currentTab = index
    }

    // The shuffle's indicator: over everything, taking every click.
    MouseArea {
        objectName: "shuffleLoading"
        anchors.fill: parent
        visible: screen.isLoading
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
        ZelvoLoading {
            anchors.fill: parent
            withBackground: true
        }
    }
}
