import QtQuick
import ZelvoApp

// Play while paused, else pause.
PlayerIconButton {
    required property PlayerScreenModel player
    objectName: "playerPlayButton"
    text: player.paused ? S.play : S.pause
    iconSource: player.paused ? 0xE037 : 0xE034   // play_arrow, pause
    onClicked: player.paused ? player.unPause() : player.pause()
}
