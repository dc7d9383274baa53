import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// The page of one collection ("/boxSet"): by the page state nothing, the loading indicator, the
// error view with its retry, or one scrolling page: the cover beside the name, the official
// rating, the genres, the favourite heart and the overview; then the grid of the collection's
// members (laid out in the page, not scrolling by itself); then the links. A part with nothing to
// show takes no room. Coming back to the page reloads it.
PageScaffold {
    id: page
    objectName: "boxSetScreen"

    holder: BoxSetPageHolder { id: holder }

    readonly property real _windowWidth: page.Window.window ? page.Window.window.width : page.width

    Flickable {
        id: scroller
        objectName: "boxSetPage"
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        T.ScrollBar.vertical: FluScrollBar {}

        Column {
            id: content
            width: scroller.width

            // ---- the cover beside the name, rating, genres, heart and overview
            Item {
                objectName: "boxSetHeader"
                width: parent.width
                height: Math.max(cover.height, info.y + info.height)

                Item {
                    id: cover
                    objectName: "boxSetCover"
                    x: 16
                    width: page.success ? holder.coverWidth(page._windowWidth, CoverTiles.coverScale) : 0
                    height: page.success ? width / holder.coverAspectRatio + 32 : 0
                    visible: page.success

                    // Under the picture, and what shows while there is none.
                    Rectangle {
                        objectName: "coverPlaceholder"
                        y: 16
                        width: parent.width
                        height: parent.height - 32
                        radius: 16
                        color: FluTheme.dark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(0, 0, 0, 0.05)
                        FluIcon {
                            anchors.centerIn: parent
                            iconSource: 0xE3F4
                            iconSize: 80
                            iconColor: FluTheme.fontTertiaryColor
                        }
                    }
                    ItemImage {
                        objectName: "coverImage"
                        y: 16
                        width: parent.width
                        height: parent.height - 32
                        item: holder.collection
                        serverId: holder.serverId
                    }
                }

                Column {
                    id: info
                    objectName: "boxSetInfo"
                    x: cover.x + cover.width + 16
                    y: 16
                    width: Math.max(0, parent.width - x - 16)
                    spacing: 8

                    FluText {
                        objectName: "boxSetName"
                        width: parent.width
                        text: holder.name
                        textFormat: Text.PlainText
                        font: FluTextStyle.Title
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    ItemOfficialRating {
                        objectName: "boxSetRating"
                        item: holder.collection
                    }
                    ItemGenres {
                        objectName: "boxSetGenres"
                        width: parent.width
                        visible: pairs.length > 0
                        height: visible ? implicitHeight : 0
                        item: holder.collection
                        serverId: holder.serverId
                    }
                    FluIconButton {
                        objectName: "favoriteButton"
                        iconSource: FluentIcons.Heart
                        iconSize: 24
                        iconColor: holder.isFavorite ? "#E53935" : FluTheme.fontPrimaryColor
                        text: holder.isFavorite ? S.removeFromFavorites : S.addToFavorites
                        onClicked: holder.toggleFavorite()
                        FluIcon {
                            objectName: "favoriteFilled"
                            anchors.centerIn: parent
                            visible: holder.isFavorite
                            iconSource: FluentIcons.Heart
                            iconSize: 24
                            filled: true
                            iconColor: "#E53935"
                        }
                    }
                    ItemOverview {
                        id: overview
                        objectName: "boxSetOverview"
                        width: parent.width
                        item: holder.collection
                        serverId: holder.serverId
                        maxLines: 5
                    }
                    // The gap after the biography, only with one.
                    Item { width: 1; height: 8; visible: overview.shown }
                }
            }

            // ---- the members
            Column {
                objectName: "membersSection"
                width: parent.width
                visible: page.success && holder.members.count > 0
                height: visible ? implicitHeight : 0
                spacing: 8
                FluText {
                    x: 16
                    text: S.items
                    font.pixelSize: 18
                    font.bold: true
                }
                ItemCoverGrid {
                    objectName: "membersGrid"
                    width: parent.width
                    height: implicitHeight
                    items: holder.members
                    shrinkWrap: true
                    // The last row's gap is the room before the links.
                    bottomPadding: 0
                    scrollable: false
                    maxItemWidth: holder.verticalMembers ? 144 : 184
                    aspectRatio: holder.verticalMembers ? 2 / 3 : 16 / 9
                    imagePriority: ["primary", "backdrop", "thumb"]
                    serverId: holder.serverId
                }
            }

            // ---- links
            Column {
                objectName: "externalUrlsSection"
                width: parent.width
                visible: links.links.length > 0
                height: visible ? implicitHeight : 0
                spacing: 8
                FluText {
                    x: 16
                    text: S.externalUrls
                    font.pixelSize: 18
                    font.bold: true
                }
                ItemExternalUrls {
                    id: links
                    width: parent.width
                    height: implicitHeight
                    item: holder.collection
                }
                Item { width: 1; height: 16 }
            }
        }
    }
    FluWheelScroller {
        anchors.fill: scroller
        flickable: scroller
        enabled: page.success
    }
}
