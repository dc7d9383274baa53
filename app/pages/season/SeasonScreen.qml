pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// The page of one season ("/season"): by the page state nothing, the loading indicator, the error
// view with its retry, or one scrolling page: the season's header (backdrop, logo, the action row
// playing the first episode, the series name linking to the series page, the season's name and
// overview) and the list of its episodes. An episode opens its playback-information page; a
// right-click opens its played and favourite menu.
PageScaffold {
    id: page
    objectName: "seasonScreen"

    holder: SeasonPageHolder { id: holder }

    readonly property var serverId: routePage && routePage.serverHolder ? routePage.serverHolder.serverId : holder.serverId
    readonly property seasonHeaderValues values: holder.values
    readonly property bool _hasTarget: holder.playTarget !== undefined && holder.playTarget !== null

    Flickable {
        id: scroller
        objectName: "seasonPage"
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        T.ScrollBar.vertical: FluScrollBar {}

        Column {
            id: content
            width: scroller.width

            DetailHeaderFrame {
                id: header
                objectName: "itemInfo"
                width: parent.width
                item: page.success ? holder.item : null
                serverId: page.serverId
                contentSpacing: 0

                // Only with a first episode to play; the toggles act on the season.
                DetailActionRow {
                    objectName: "playRow"
                    visible: page._hasTarget
                    item: holder.item
                    playTarget: page._hasTarget ? holder.playTarget : null
                    serverId: page.serverId
                    availableWidth: header.contentWidth
                    onPlay: (playerType) => holder.play(playerType)
                }
                Item { width: 1; height: page._hasTarget ? 16 : 0 }
                FluText {
                    objectName: "seriesName"
                    width: Math.min(implicitWidth, header.contentWidth)
                    visible: text !== ""
                    text: page.values.seriesName
                    textFormat: Text.PlainText
                    font: FluTextStyle.BodyStrong
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    Accessible.role: Accessible.Link
                    Accessible.name: text
                    Accessible.onPressAction: holder.openSeries()
                    MouseArea {
                        objectName: "seriesNameArea"
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: holder.openSeries()
                    }
                }
                Item { width: 1; height: 8 }
                FluText {
                    objectName: "seasonName"
                    width: header.contentWidth
                    text: page.values.name
                    textFormat: Text.PlainText
                    font.pixelSize: 18
                    font.bold: true
                    elide: Text.ElideRight
                }
                Item { width: 1; height: 8 }
                ItemOverview {
                    objectName: "seasonOverview"
                    width: header.contentWidth
                    item: holder.item
                    serverId: page.serverId
                    maxLines: 3
                }
            }
            Item { width: 1; height: page.success ? 16 : 0 }

            // The episodes, 16 apart, 16 in from the sides.
            Column {
                objectName: "episodeList"
                x: 16
                width: parent.width - 32
                spacing: 16
                bottomPadding: 16

                Repeater {
                    model: holder.episodes
                    delegate: SeasonEpisodeRow {
                        required property int index
                        required property var model
                        objectName: "episodeRow_" + index
                        width: parent.width
                        item: model.item
                        title: model.title
                        runTime: model.runTime
                        overview: model.overview !== undefined ? model.overview : ""
                        progress: model.progress
                        played: model.played
                        serverId: page.serverId
                    }
                }
            }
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
