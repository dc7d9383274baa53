import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// The page of one person ("/people"): by the page state nothing, the loading indicator, the error
// view with its retry, or one scrolling page: the portrait beside the name, the favourite heart,
// the born line and the biography; then the person's movies, series and episodes, each under a
// heading that opens the whole list; then the links. A part with nothing to show takes no room.
PageScaffold {
    id: page
    objectName: "peopleScreen"

    holder: PeoplePageHolder { id: holder }

    readonly property real _windowWidth: page.Window.window ? page.Window.window.width : page.width

    // A heading of 18 bold with a chevron over a list of the person's works; the heading opens the
    // whole list. Hidden, and no room taken, while the list is empty.
    component WorksSection: Column {
        id: section

        property string title
        property bool shown: true
        default property alias content: body.data
        // The heading was clicked or pressed with Return.
        signal opened()

        width: parent ? parent.width : 0
        visible: shown
        height: shown ? implicitHeight : 0

        T.AbstractButton {
            id: heading
            objectName: section.objectName + "_heading"
            x: 8
            width: Math.min(section.width - 16, headingRow.implicitWidth + 16)
            height: 40
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            text: section.title
            Accessible.role: Accessible.Link
            Accessible.name: text
            onClicked: section.opened()
            Keys.onReturnPressed: section.opened()
            Keys.onEnterPressed: section.opened()
            background: Rectangle {
                radius: 4
                color: heading.pressed ? FluTheme.itemPressColor : heading.hovered ? FluTheme.itemHoverColor : "transparent"
                FluFocusRectangle { visible: heading.visualFocus; radius: 4 }
            }
            contentItem: Item {
                Row {
                    id: headingRow
                    x: 8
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
                        iconSource: FluentIcons.ChevronRight
                        iconSize: 20
                        iconColor: FluTheme.fontPrimaryColor
                    }
                }
            }
        }
        Item { width: 1; height: 4 }
        Item {
            id: body
            width: section.width
            height: childrenRect.height
        }
        Item { width: 1; height: 16 }
    }

    Flickable {
        id: scroller
        objectName: "peoplePage"
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        T.ScrollBar.vertical: FluScrollBar {}

        Column {
            id: content
            width: scroller.width

            // ---- the portrait beside the name, heart, born line and biography
            Item {
                objectName: "peopleHeader"
                width: parent.width
                height: Math.max(cover.height, info.y + info.height)

                Item {
                    id: cover
                    objectName: "peopleCover"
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
                            iconSource: 0xE7FD
                            iconSize: 80
                            iconColor: FluTheme.fontTertiaryColor
                        }
                    }
                    ItemImage {
                        objectName: "coverImage"
                        y: 16
                        width: parent.width
                        height: parent.height - 32
                        item: holder.person
                        serverId: holder.serverId
                    }
                }

                Column {
                    id: info
                    objectName: "peopleInfo"
                    x: cover.x + cover.width + 16
                    y: 16
                    width: Math.max(0, parent.width - x - 16)
                    spacing: 8

                    FluText {
                        objectName: "peopleName"
                        width: parent.width
                        text: holder.name
                        textFormat: Text.PlainText
                        font: FluTextStyle.Title
                        wrapMode: Text.Wrap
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
                    FluText {
                        objectName: "bornLine"
                        width: parent.width
                        visible: text !== ""
                        text: holder.bornLine
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                    }
                    ItemOverview {
                        id: overview
                        objectName: "peopleOverview"
                        width: parent.width
                        item: holder.person
                        serverId: holder.serverId
                        maxLines: 5
                    }
                    // The gap after the biography, only with one.
                    Item { width: 1; height: 8; visible: overview.shown }
                }
            }

            WorksSection {
                objectName: "moviesSection"
                title: S.movies
                onOpened: holder.openSection(PeoplePageHolder.MoviesSection)
                shown: page.success && holder.movies.count > 0
                ItemCoverList {
                    width: parent.width
                    items: holder.movies
                    itemWidth: 144
                    aspectRatio: 2 / 3
                    serverId: holder.serverId
                }
            }
            WorksSection {
                objectName: "seriesSection"
                title: S.series
                onOpened: holder.openSection(PeoplePageHolder.SeriesSection)
                shown: page.success && holder.series.count > 0
                ItemCoverList {
                    width: parent.width
                    items: holder.series
                    itemWidth: 144
                    aspectRatio: 2 / 3
                    serverId: holder.serverId
                }
            }
            WorksSection {
                objectName: "episodesSection"
                title: S.episodes
                onOpened: holder.openSection(PeoplePageHolder.EpisodesSection)
                shown: page.success && holder.episodes.count > 0
                EpisodeCoverList {
                    width: parent.width
                    items: holder.episodes
                    itemWidth: 200
                    imagePriority: ["primary", "thumb", "backdrop"]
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
                    item: holder.person
                }
                Item { width: 1; height: 16 }
            }
        }
    }
    // Beneath the rows: a row under the pointer may take a sideways step first.
    FluWheelScroller {
        flickable: scroller
        underContent: true
        enabled: page.success
    }
}
