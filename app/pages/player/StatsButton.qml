import QtQuick
import ZelvoApp

// mpv's statistics overlay on or off.
PlayerIconButton {
    required property PlayerScreenModel player
    objectName: "statsButton"
    text: S.playbackStatistics
    iconSource: 0xE88E   // info
    onClicked: player.toggleStats()
}
