import QtQuick
import ZelvoApp

// The previous episode; absent for an item outside a series.
PlayerIconButton {
    required property PlayerScreenModel player
    objectName: "skipPreviousButton"
    visible: player.hasSeries
    disabled: !player.hasPrevious
    text: S.previousEpisode
    iconSource: 0xE045   // skip_previous
    onClicked: player.skipPrevious()
}
