import QtQuick
import Zelvo.Fluent
import ZelvoApp

// Rows of poster and landscape tiles, Play buttons and a server avatar, for the tiles' page test and
// its screenshots.
Flickable {
    id: root
    property var posters: []
    property var episodes: []
    property var playItems: []
    property var serverId

    contentHeight: column.height + 32

    Column {
        id: column
        y: 16
        width: root.width
        spacing: 24

        ItemCoverList {
            objectName: "posterRow"
            width: parent.width
            items: root.posters
            serverId: root.serverId
            minItemWidth: 144
            maxLines: 1
            showYear: true
        }
        EpisodeCoverList {
            objectName: "episodeRow"
            width: parent.width
            items: root.episodes
            serverId: root.serverId
            itemWidth: 240
            selectedItem: root.episodes.length > 1 ? root.episodes[1] : null
            pendingItem: root.episodes.length > 2 ? root.episodes[2] : null
            controller: EpisodeCoverListController { id: jumper }
        }
        EpisodeCoverList {
            objectName: "numberedRow"
            width: parent.width
            items: root.episodes
            serverId: root.serverId
            itemWidth: 200
            numberedTitle: true
            selectedItem: root.episodes.length > 0 ? root.episodes[0] : null
        }
        Row {
            spacing: 24
            // Rows never clip (a hovered tile shows in full); the gallery cuts this one at its width.
            Item {
                width: 500
                height: narrowRow.height
                clip: true
                ItemCoverList {
                    id: narrowRow
                    objectName: "narrowRow"
                    width: 500
                    items: root.posters
                    serverId: root.serverId
                    minItemWidth: 144
                    spacing: 16
                }
            }
            Grid {
                columns: 2
                spacing: 16
                Repeater {
                    model: root.playItems
                    delegate: PlayButton {
                        required property var modelData
                        required property int index
                        objectName: "playButton_" + index
                        width: 200
                        item: modelData
                        playAction: index === 3 ? null : function() {}
                    }
                }
                EmbyAvatar {
                    objectName: "fallbackAvatar"
                    size: 44
                    iconSource: "image://zelvo/" + encodeURIComponent("http://127.0.0.1:1/unreachable.png")
                    isJellyfin: true
                }
            }
        }
    }
}
