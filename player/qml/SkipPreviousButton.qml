import QtQuick
import Zelvo.Fluent
import MpvPlayer

// Switches to the previous episode of the series. Shown for episodes only; whether there is one is
// worked out again whenever the item or the episode list changes.
ZelvoIconButton {
    id: root

    // The player, handed in by the Loader that makes this control.
    required property MpvPlayer player

    objectName: "skipPreviousButton"
    implicitWidth: visible ? 48 : 0
    implicitHeight: 48
    iconSize: 28
    iconSource: String.fromCodePoint(0xE045)
    Accessible.name: qsTr("Previous episode")
    visible: root.player.item.hasSeriesId()
    enabled: false

    function hasPreviousEpisode() {
        const episode = root.player.getPreviousEpisode()
        return episode !== null && episode !== undefined
    }

    function refresh() { enabled = hasPreviousEpisode() }

    Component.onCompleted: refresh()
    onClicked: root.player.skipPrevious()

    Connections {
        target: root.player
        function onItemChanged() { root.refresh() }
        function onEpisodesChanged() { root.refresh() }
    }
}
