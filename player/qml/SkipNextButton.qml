import QtQuick
import Zelvo.Fluent

// Part of the controls that the main window (Main.qml) makes by address through Loaders: it reads
// the window's `player` and `mainWindow` through the Loaders' scope, which no type describes, so
// names of that scope are not checked.
// qmllint disable unqualified

// Switches to the next episode of the series. Shown for episodes only; whether there is one is
// worked out again whenever the item or the episode list changes.
ZelvoIconButton {
    id: root

    objectName: "skipNextButton"
    implicitWidth: visible ? 48 : 0
    implicitHeight: 48
    iconSize: 28
    iconSource: String.fromCodePoint(0xE044)
    visible: player.item !== null && player.item !== undefined && player.item.hasSeriesId()
    enabled: false

    function hasNextEpisode() {
        const episode = player.getNextEpisode()
        return episode !== null && episode !== undefined
    }

    function refresh() { enabled = hasNextEpisode() }

    Component.onCompleted: refresh()
    onClicked: player.skipNext()

    Connections {
        target: player
        function onItemChanged() { root.refresh() }
        function onEpisodesChanged() { root.refresh() }
    }
}
