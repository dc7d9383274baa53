import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The favourites of the shell's current server (route "/favorite"): eight sections by item type,
// each a header that opens the full filtered list and one row of the first 20 covers by name.
// Sections without items take no space; with every list empty the empty display fills the page
// once loading has ended.
PageScaffold {
    id: page
    objectName: "favoritePage"

    holder: FavoritePageHolder { id: holder }

    // A wide window: its shorter side at least 600.
    readonly property bool wide: Math.min(page.Window.width, page.Window.height) >= 600

    // The loads start when the page is first shown (the shell builds every branch at once). No
    // server of its own: the page shows the shell's current server.
    Component.onCompleted: _openServer()
    onVisibleChanged: _openServer()
    function _openServer() {
        if (!visible || holder.serverId !== null && holder.serverId !== undefined)
            return
        const id = Router.shellServer.serverId
        if (id !== null && id !== undefined)
            holder.openServer(id)
    }

    Connections {
        target: holder
        function onScrollToTopRequested(durationMs) {
            scroller.animateTo(0, durationMs)
        }
    }

    Flickable {
        id: flick
        objectName: "favoriteList"
        anchors.fill: parent
        clip: true
        visible: !holder.showEmpty
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: flick.width
            Item { width: 1; height: 16 }

            Repeater {
                model: holder.sections
                delegate: Column {
                    id: section
                    required property int index
                    required property favoriteSection modelData
                    readonly property ItemListModel tiles: holder.sectionModel(index)
                    readonly property bool portrait: holder.portrait[index] === true
                    readonly property string title: S[modelData.titleKey]
                    readonly property string kind: modelData.key

                    objectName: "favoriteSection_" + kind
                    width: column.width
                    visible: tiles !== null && tiles.count > 0

                    Item {
                        id: header
                        objectName: "favoriteHeader_" + section.kind
                        width: section.width
                        height: 36
                        activeFocusOnTab: section.visible
                        Accessible.role: Accessible.Link
                        Accessible.name: section.title
                        Keys.onReturnPressed: holder.openSection(section.index, section.title)
                        Keys.onSpacePressed: holder.openSection(section.index, section.title)

                        Rectangle {
                            anchors.fill: parent
                            color: headerMouse.containsMouse ? FluTheme.itemHoverColor : "transparent"
                        }
                        Item {
                            anchors.fill: parent
                            anchors.margins: 2
                            FluFocusRectangle { visible: header.activeFocus }
                        }
                        Row {
                            x: 16
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            FluText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: section.title
                                font.pixelSize: 18
                                font.bold: true
                            }
                            FluIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                iconSource: 0xE5C8
                                iconSize: 16
                                iconColor: FluTheme.fontPrimaryColor
                            }
                        }
                        MouseArea {
                            id: headerMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: holder.openSection(section.index, section.title)
                        }
                    }
                    Item { width: 1; height: 8 }
                    Loader {
                        width: section.width
                        active: section.visible
                        sourceComponent: section.kind === "episodes" ? episodeRow : itemRow
                    }
                    Item { width: 1; height: 16 }

                    Component {
                        id: episodeRow
                        EpisodeCoverList {
                            objectName: "favoriteTiles_" + section.kind
                            items: section.tiles
                            itemWidth: 216
                            spacing: 16
                            imagePriority: ["primary", "thumb", "backdrop"]
                            showRemoveFromResume: false
                            numberedTitle: false
                            serverId: holder.serverId
                        }
                    }
                    Component {
                        id: itemRow
                        ItemCoverList {
                            objectName: "favoriteTiles_" + section.kind
                            items: section.tiles
                            serverId: holder.serverId
                            // People are always portrait; the others by their pictures. TV channels
                            // get smaller tiles and gaps on a narrow window.
                            readonly property bool tall: section.kind === "peoples" || section.portrait
                            readonly property bool narrowChannels: section.kind === "tvChannels" && !page.wide
                            aspectRatio: tall ? 2 / 3 : 16 / 9
                            itemWidth: tall ? (narrowChannels ? 112 : 144) : (narrowChannels ? 184 : 216)
                            spacing: narrowChannels ? 8 : 16
                            maxLines: section.kind === "boxSets" || section.kind === "peoples" ? 2 : 1
                            showYear: section.kind === "movies" || section.kind === "series"
                                      || section.kind === "seasons" || section.kind === "videos"
                        }
                    }
                }
            }
        }

        T.ScrollBar.vertical: FluScrollBar { }
    }
    // Beneath the rows: a row under the pointer may take a sideways step first.
    FluWheelScroller {
        id: scroller
        flickable: flick
        underContent: true
        enabled: flick.visible
    }

    ZelvoEmpty {
        objectName: "favoriteEmpty"
        anchors.fill: parent
        visible: holder.showEmpty
    }
}
