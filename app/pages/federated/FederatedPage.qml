import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// Federated vision (route "/federated"): continue watching, favourite movies and series, and the
// libraries of every server not hidden from federated pages, one section per server under its
// name. The three tabs are built and start loading at once; only the selected one is shown, the
// others keep their data and scroll position. Everything opened from a section opens on that
// section's server.
Item {
    id: page
    objectName: "federatedPage"

    property var routePage

    FederatedPageHolder { id: holder }

    // The tabs start loading when the page is first shown (the shell builds every branch at once).
    Component.onCompleted: if (visible) holder.start()
    onVisibleChanged: if (visible) holder.start()
    Component.onDestruction: holder.dispose()

    FluTabRow {
        id: tabRow
        objectName: "federatedTabs"
        x: 12
        y: 8
        width: parent.width - 24
        model: [S.resume, S.favorites, S.library]
        currentIndex: holder.currentTab
        onTabClicked: (index) => holder.currentTab = index
    }

    Item {
        id: body
        anchors.top: tabRow.bottom
        anchors.topMargin: 4
        anchors.bottom: parent.bottom
        width: parent.width

        Repeater {
            model: [
                { name: "resume", sections: holder.resumeSections }, // qmllint disable type
                { name: "favorites", sections: holder.favoriteSections },
                { name: "library", sections: holder.librarySections }
            ]
            delegate: Item {
                id: tab
                required property int index
                required property var modelData
                readonly property bool empty: index === 0 ? holder.resumeEmpty
                                            : index === 1 ? holder.favoriteEmpty : holder.libraryEmpty
                objectName: "federatedTab_" + modelData.name
                anchors.fill: parent
                visible: index === holder.currentTab
                // A hidden tab cannot take the keyboard focus.
                enabled: visible

                ListView {
                    id: list
                    objectName: "federatedList_" + tab.modelData.name
                    anchors.fill: parent
                    visible: !tab.empty
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: tab.modelData.sections
                    reuseItems: false
                    header: Item { width: 1; height: 8 }
                    footer: Item { width: 1; height: 16 }
                    delegate: Column {
                        id: section
                        required property var serverId
                        required property string title
                        required property var serverHolder
                        required property var items
                        required property var second
                        required property bool portrait
                        required property bool secondPortrait
                        required property int itemCount
                        required property int secondCount

                        objectName: "federatedSection_" + tab.modelData.name + "_" + serverId
                        width: list.width
                        bottomPadding: 8

                        FluText {
                            objectName: "federatedSectionTitle"
                            x: 16
                            height: 44
                            verticalAlignment: Text.AlignVCenter
                            width: section.width - 32
                            elide: Text.ElideRight
                            text: section.title
                            textFormat: Text.PlainText
                            font.pixelSize: 20
                            font.bold: true
                            Accessible.role: Accessible.Heading
                            Accessible.name: section.title
                        }

                        Loader {
                            width: section.width
                            active: tab.index === 0
                            visible: active
                            sourceComponent: EpisodeCoverList {
                                objectName: "federatedResumeTiles_" + section.serverId
                                width: section.width
                                items: section.items
                                minItemWidth: 184
                                spacing: 24
                                imagePriority: ["thumb", "backdrop", "primary"]
                                showRemoveFromResume: true
                                numberedTitle: false
                                scrollable: false
                                serverId: section.serverHolder ? section.serverHolder.serverId : section.serverId
                            }
                        }

                        Loader {
                            width: section.width
                            active: tab.index === 1
                            visible: active
                            sourceComponent: Column {
                                width: section.width
                                Repeater {
                                    model: [
                                        { key: "movies", title: S.favoriteMovies, tiles: section.items,
                                          count: section.itemCount, portrait: section.portrait },
                                        { key: "series", title: S.favoriteSeries, tiles: section.second,
                                          count: section.secondCount, portrait: section.secondPortrait }
                                    ]
                                    delegate: Column {
                                        id: group
                                        required property var modelData
                                        width: section.width
                                        visible: modelData.count > 0
                                        FluText {
                                            x: 16
                                            height: 36
                                            verticalAlignment: Text.AlignVCenter
                                            text: group.modelData.title
                                            font.pixelSize: 16
                                            font.bold: true
                                            Accessible.role: Accessible.Heading
                                            Accessible.name: text
                                        }
                                        Loader {
                                            width: section.width
                                            active: group.visible
                                            sourceComponent: ItemCoverList {
                                                objectName: "federatedFavoriteTiles_" + group.modelData.key + "_" + section.serverId
                                                width: section.width
                                                items: group.modelData.tiles
                                                minItemWidth: group.modelData.portrait ? 144 : 184
                                                aspectRatio: group.modelData.portrait ? 2 / 3 : 16 / 9
                                                spacing: 24
                                                maxLines: 1
                                                showYear: true
                                                scrollable: false
                                                serverId: section.serverHolder ? section.serverHolder.serverId : section.serverId
                                            }
                                        }
                                    }
                                }
                            }
                        }

                        Loader {
                            width: section.width
                            active: tab.index === 2
                            visible: active
                            sourceComponent: ItemCoverList {
                                objectName: "federatedLibraryTiles_" + section.serverId
                                width: section.width
                                items: section.items
                                minItemWidth: 184
                                aspectRatio: 16 / 9
                                spacing: 24
                                maxLines: 1
                                showYear: true
                                scrollable: false
                                serverId: section.serverHolder ? section.serverHolder.serverId : section.serverId
                            }
                        }
                    }

                    T.ScrollBar.vertical: FluScrollBar { }
                }
                FluWheelScroller {
                    anchors.fill: list
                    flickable: list
                    enabled: list.visible
                }
                ZelvoEmpty {
                    objectName: "federatedEmpty_" + tab.modelData.name
                    anchors.fill: parent
                    visible: tab.empty
                }
            }
        }
    }
}
