import QtQuick
import ZelvoApp

// The next episode; absent for an item outside a series.
PlayerIconButton {
    required property PlayerScreenModel player
    objectName: "skipNextButton"
    visible: player.hasSeries
    disabled: !player.hasNext
    text: S.nextEpisode
    iconSource: 0xE044   // skip_next
    onClicked: player.skipNext()
}
