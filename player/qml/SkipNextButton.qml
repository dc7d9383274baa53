import QtQuick
import Zelvo.Fluent
import MpvPlayer

// Switches to the next episode of the series. Shown for episodes only; whether there is one is
// worked out again whenever the item or the episode list changes.
ZelvoIconButton {
    id: root

    // The player, handed in by the Loader that makes this control.
    required property MpvPlayer player

    objectName: "skipNextButton"
    implicitWidth: visible ? 48 : 0
    implicitHeight: 48
    iconSize: 28
    iconSource: String.fromCodePoint(0xE044)
    Accessible.name: qsTr("Next episode")
    visible: root.player.item.hasSeriesId()
    enabled: false

    function hasNextEpisode() {
        const episode = root.player.getNextEpisode()
        return episode !== null && episode !== undefined
    }

    function refresh() { enabled = hasNextEpisode() }

    Component.onCompleted: refresh()
    onClicked: root.player.skipNext()

    Connections {
        target: root.player
        function onItemChanged() { root.refresh() }
        function onEpisodesChanged() { root.refresh() }
    }
}
