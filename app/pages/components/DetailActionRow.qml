import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The action row of the detail pages, from the left, 8 apart:
//   Play      (PlayButton, at most 256 wide and the first to shrink) for the page's play target:
//             "Resume" while the target has a saved position, else "Play", filled by its played
//             share; only when the page has a target. Emits play(playerType of the settings).
//   mpv       the mpv picture, while the setting enableExternalMpv is on: play(2).
//   search    the other-sources button (`showOtherSources`): otherSources().
//   favourite heart, filled red while the page item is a favourite.
//   played    check mark in the accent colour while the page item is played; hidden for a
//             "TvChannel" when `channelHidesPlayed` (the playback-information page).
// The two toggles always act on the page's own item (`item`) through ItemCubit, while Play may
// start another item (`playTarget`: the season's first episode, the series' next episode); the page
// supplies the play operation through the play signal.
Row {
    id: row
    objectName: "detailActionRow"

    // The page item (Item or its JSON form) and its server.
    property var item: null
    property var serverId: Router.shellServer ? Router.shellServer.serverId : undefined
    // What Play starts (null: no Play button).
    property var playTarget: item
    property bool showOtherSources: false
    property bool channelHidesPlayed: false
    // The width the row may take.
    property real availableWidth: parent ? parent.width : 256

    signal play(int playerType)
    signal otherSources()

    readonly property var _user: DetailFrame.userState(item)
    readonly property bool hasPlayTarget: playTarget !== null && playTarget !== undefined
                                          && DetailFrame.userState(playTarget).hasItem

    spacing: 8

    PlayButton {
        objectName: "playButton"
        visible: row.hasPlayTarget
        // The first to shrink when the row is short of room.
        width: Math.min(256, Math.max(96, row.availableWidth - tail.width - row.spacing))
        item: row.playTarget
        playAction: row.hasPlayTarget ? () => row.play(DetailFrame.playerType) : null
    }
    Row {
        id: tail
        spacing: 8
        anchors.verticalCenter: parent.verticalCenter

        FluIconButton {
            objectName: "mpvButton"
            visible: DetailFrame.enableExternalMpv
            anchors.verticalCenter: parent.verticalCenter
            text: "mpv"
            onClicked: row.play(2)
            contentItem: Item {
                Image {
                    objectName: "mpvPicture"
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    sourceSize: Qt.size(48, 48) // qmllint disable type
                    source: Qt.resolvedUrl("assets/mpv.png")
                    fillMode: Image.PreserveAspectFit
                }
            }
        }
        FluIconButton {
            objectName: "otherSourcesButton"
            visible: row.showOtherSources
            anchors.verticalCenter: parent.verticalCenter
            iconSource: FluentIcons.Search
            iconSize: 24
            text: S.searchOtherSources
            onClicked: row.otherSources()
        }
        FluIconButton {
            objectName: "favoriteButton"
            anchors.verticalCenter: parent.verticalCenter
            iconSource: FluentIcons.Heart
            iconSize: 24
            iconColor: row._user.isFavorite ? "#E53935" : FluTheme.fontPrimaryColor
            text: row._user.isFavorite ? S.removeFromFavorites : S.addToFavorites
            onClicked: DetailFrame.switchFavorite(row.serverId, row.item)
            FluIcon {
                anchors.centerIn: parent
                visible: row._user.isFavorite === true
                iconSource: FluentIcons.Heart
                iconSize: 24
                filled: true
                iconColor: "#E53935"
            }
        }
        FluIconButton {
            objectName: "playedButton"
            visible: !(row.channelHidesPlayed && row._user.isChannel)
            anchors.verticalCenter: parent.verticalCenter
            iconSource: 0xF0BE
            iconSize: 24
            text: row._user.played ? S.markUnplayed : S.markPlayed
            onClicked: DetailFrame.switchPlayed(row.serverId, row.item)
            FluIcon {
                anchors.centerIn: parent
                visible: row._user.played === true
                iconSource: 0xF0BE
                iconSize: 24
                filled: true
                iconColor: FluTheme.primaryColor
            }
        }
    }
}
