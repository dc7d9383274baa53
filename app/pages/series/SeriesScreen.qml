import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The page of one series ("/series", opened with the series or any item of it): by the page state
// nothing, the loading indicator, the error view with its retry, or one scrolling page: the
// series' header (backdrop, logo, the action row playing the next episode with that episode's
// line, the name, facts and overview), then the sections next episodes, seasons, cast and crew,
// collections, similar series, tags, studios and links; an empty section takes no room.
PageScaffold {
    id: page
    objectName: "seriesScreen"

    holder: SeriesPageHolder { id: holder }

    readonly property var serverId: routePage && routePage.serverHolder ? routePage.serverHolder.serverId : holder.serverId
    readonly property bool _hasTarget: holder.playTarget !== undefined && holder.playTarget !== null

    Flickable {
        id: scroller
        objectName: "seriesPage"
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        T.ScrollBar.vertical: FluScrollBar {}

        Column {
            id: content
            width: scroller.width

            SeriesInfoHeader {
                id: header
                objectName: "itemInfo"
                width: parent.width
                item: page.success ? holder.item : null
                serverId: page.serverId
                // Only with a next episode to play; the toggles act on the series.
                playRow: page._hasTarget ? playRowComponent : null
            }
            Item { width: 1; height: page.success ? 16 : 0 }

            DetailSection {
                objectName: "nextUpSection"
                title: S.continueWatching
                shown: page.success && holder.nextUp.count > 0
                EpisodeCoverList {
                    objectName: "nextUpRow"
                    width: parent.width
                    items: holder.nextUp
                    itemWidth: 200
                    imagePriority: ["primary", "backdrop", "thumb"]
                    serverId: page.serverId
                }
            }
            DetailCoverRowSection {
                objectName: "seasonsSection"
                title: S.seasons
                items: page.success ? holder.seasons : []
                serverId: page.serverId
                maxLines: 1
                showYear: false
            }
            DetailPeopleSection {
                item: page.success ? holder.item : null
                serverId: page.serverId
            }
            DetailCoverRowSection {
                objectName: "boxSetsSection"
                title: S.boxSets
                items: page.success ? holder.boxSets : []
                serverId: page.serverId
                maxLines: 2
                showYear: false
            }
            DetailCoverRowSection {
                objectName: "similarSection"
                title: S.similar
                items: page.success ? holder.similar : []
                serverId: page.serverId
                maxLines: 1
                showYear: true
            }
            DetailTagsSection {
                item: page.success ? holder.item : null
                serverId: page.serverId
            }
            DetailStudiosSection {
                item: page.success ? holder.item : null
                serverId: page.serverId
            }
            DetailExternalUrlsSection {
                item: page.success ? holder.item : null
            }
        }
    }

    // The page's eased wheel, beneath its rows: a row under the pointer may take a sideways step
    // first.
    FluWheelScroller {
        flickable: scroller
        underContent: true
    }

    Component {
        id: playRowComponent
        Column {
            width: header.contentWidth
            DetailActionRow {
                objectName: "playRow"
                item: holder.item
                playTarget: page._hasTarget ? holder.playTarget : null
                serverId: page.serverId
                availableWidth: header.contentWidth
                onPlay: (playerType) => holder.play(playerType)
            }
            Item { width: 1; height: 4 }
            FluText {
                objectName: "nextEpisodeLine"
                width: header.contentWidth
                text: holder.episodeLine
                textFormat: Text.PlainText
                font: FluTextStyle.BodyStrong
                elide: Text.ElideRight
            }
            Item { width: 1; height: 8 }
        }
    }

    // While the user's mpv is being started: a loading dialog that cannot be dismissed.
    FluPopup {
        objectName: "externalLoadingDialog"
        visible: holder.externalLoading
        closePolicy: T.Popup.NoAutoClose
        modal: true
        width: 96
        height: 96
        contentItem: Item {
            FluProgressRing { anchors.centerIn: parent }
        }
    }
}
