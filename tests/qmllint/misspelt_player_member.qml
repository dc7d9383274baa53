import QtQuick
import MpvPlayer

// A misspelt member of a record the player's window hands out: its settings have
// `desktopThemeColoIndex`.
Item {
    property MpvPlayer player
    width: player.playerConfig.desktopThemeColoIndx
}
