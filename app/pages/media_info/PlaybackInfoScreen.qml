import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// The page of one playable item ("/playbackInfo"): by the page state nothing, the loading
// indicator, the error view with its retry, or one scrolling page on the detail pages' shared
// frame: the header (backdrop at most the page's width with its placeholder, logo, action row,
// titles, facts, overview) beside the version and track selectors, then additional parts, the
// season's episode strip, chapters, cast and crew, collections, similar items, tags, studios, links
// and the media information of every version. Play starts the player the settings choose with the
// page's choices; the search button opens the other-sources dialog.
PageScaffold {
    id: page
    objectName: "playbackInfoScreen"

    holder: PlaybackInfoPageHolder { id: holder }

    readonly property playbackInfoItemTexts item: holder.itemTexts
    // The page's server (another server's copy is shown under that server): links open there.
    readonly property var serverId: routePage && routePage.serverHolder ? routePage.serverHolder.serverId : undefined
    readonly property bool _success: page.success

    Flickable {
        id: scroller
        objectName: "playbackInfoPage"
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        T.ScrollBar.vertical: FluScrollBar {}

        Column {
            id: content
            width: scroller.width

            // ---- header: backdrop, logo, the action row and texts, the selectors
            DetailHeaderFrame {
                id: header
                objectName: "itemInfo"
                width: parent.width
                item: page._success ? holder.item : null
                serverId: page.serverId
                limitWidth: true
                contentSpacing: 8
                rightColumnWidth: Math.min((header.width - 48) / 2, 472)
                rightColumn: MediaSourcesSelector {
                    id: selectors
                    objectName: "mediaSourcesSelector"
                    width: header.rightColumnWidth
                    selector: holder.selector
                    enableSecondarySubtitle: holder.enableSecondarySubtitle
                }

                DetailActionRow {
                    objectName: "playRow"
                    item: holder.item
                    serverId: page.serverId
                    availableWidth: header.contentWidth
                    showOtherSources: true
                    channelHidesPlayed: true
                    onPlay: (playerType) => holder.play(playerType)
                    onOtherSources: {
                        holder.showOtherSources()
                        otherSources.open()
                    }
                }
                FluText {
                    objectName: "itemTitle"
                    width: header.contentWidth
                    text: page.item.title || ""
                    textFormat: Text.PlainText
                    font: FluTextStyle.Title
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    Accessible.role: page.item.hasSeries ? Accessible.Link : Accessible.StaticText
                    Accessible.name: text
                    Accessible.onPressAction: if (page.item.hasSeries) holder.openSeries()
                    // An episode's title opens its series.
                    MouseArea {
                        objectName: "itemTitleArea"
                        width: Math.min(parent.implicitWidth, parent.width)
                        height: parent.height
                        enabled: page.item.hasSeries === true
                        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: holder.openSeries()
                    }
                }
                FluText {
                    objectName: "episodeLine"
                    width: header.contentWidth
                    visible: text !== ""
                    text: page.item.episodeLine || ""
                    textFormat: Text.PlainText
                    font: FluTextStyle.BodyStrong
                    elide: Text.ElideRight
                }
                // Facts: rating, premiere date, running time of the chosen version, genres, rating.
                Flow {
                    objectName: "facts"
                    width: header.contentWidth
                    spacing: 8
                    Row {
                        visible: (page.item.rating || "") !== ""
                        spacing: 2
                        FluIcon { iconSource: 0xE838; iconSize: 16; filled: true; iconColor: "#E53935"; anchors.verticalCenter: parent.verticalCenter }
                        FluText { text: page.item.rating || ""; anchors.verticalCenter: parent.verticalCenter }
                    }
                    FluText { objectName: "premiereDate"; visible: text !== ""; text: page.item.premiereDate || "" }
                    FluText { objectName: "duration"; visible: text !== ""; text: holder.duration }
                    ItemGenres {
                        visible: pairs.length > 0
                        item: holder.item
                        serverId: page.serverId
                    }
                    ItemOfficialRating {
                        item: holder.item
                    }
                }
                ItemOverview {
                    width: header.contentWidth
                    item: holder.item
                    serverId: page.serverId
                    maxLines: 2
                }
            }
            Item { width: 1; height: page._success ? 16 : 0 }

            DetailCoverRowSection {
                objectName: "additionalPartsSection"
                title: S.additionalParts
                items: page._success ? holder.additionalParts : []
                serverId: page.serverId
                maxLines: 1
                showYear: true
            }

            PlaybackInfoEpisodes {
                id: episodes
                holder: holder
                serverId: page.serverId
            }
            DetailSection {
                objectName: "chaptersSection"
                title: S.chapter
                shown: page._success && holder.showChapters
                ItemChapterList {
                    width: parent.width
                    item: holder.item
                    serverId: page.serverId
                    chapterAction: (chapter) => holder.playChapter(chapter.StartPositionTicks)
                }
            }

            DetailPeopleSection {
                item: page._success ? holder.item : null
                serverId: page.serverId
            }
            DetailCoverRowSection {
                objectName: "boxSetsSection"
                title: S.boxSets
                items: page._success ? holder.boxSets : []
                serverId: page.serverId
                maxLines: 2
                showYear: false
            }
            DetailCoverRowSection {
                objectName: "similarSection"
                title: S.similar
                items: page._success ? holder.similar : []
                serverId: page.serverId
                maxLines: 1
                showYear: true
            }
            // The item's tags, studios and links, each with its heading; a section without entries
            // takes no room.
            Column {
                objectName: "linkSections"
                width: parent.width

                DetailTagsSection {
                    item: page._success ? holder.item : null
                    serverId: page.serverId
                }
                DetailStudiosSection {
                    item: page._success ? holder.item : null
                    serverId: page.serverId
                }
                DetailExternalUrlsSection {
                    item: page._success ? holder.item : null
                }
            }
            PlaybackInfoMediaStreams {
                holder: holder
            }
        }
    }

    // The page's eased wheel, beneath its rows: a row under the pointer may take a sideways step
    // first.
    FluWheelScroller {
        flickable: scroller
        underContent: true
    }

    OtherSourceDialog {
        id: otherSources
        holder: holder
    }

    // While the user's mpv is being started: a loading dialog that cannot be dismissed.
    FluPopup {
        objectName: "externalLoadingDialog"
        visible: holder.externalLoading
        closePolicy: T.Popup.NoAutoClose
        width: 96
        height: 96
        contentItem: Item {
            FluProgressRing { anchors.centerIn: parent }
        }
    }
}
