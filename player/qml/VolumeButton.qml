import QtQuick
import Zelvo.Fluent
import MpvPlayer

// Mute toggle and volume slider. The arrow keys keep their player-wide meaning (seeking), so the
// slider swallows them.
Row {
    id: root

    // The player, handed in by the Loader that makes this control.
    required property MpvPlayer player

    spacing: 4

    ZelvoIconButton {
        objectName: "muteButton"
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 48
        implicitHeight: 48
        iconSize: 28
        iconSource: String.fromCodePoint(root.player.volume === 0 ? 0xE04F : 0xE050)
        Accessible.name: root.player.volume === 0 ? qsTr("Unmute") : qsTr("Mute")
        onClicked: root.player.toggleMute()
    }

    ZelvoSlider {
        objectName: "volumeSlider"
        anchors.verticalCenter: parent.verticalCenter
        trackLength: 112
        handleWidth: 16
        handleHeight: 16
        trackWidth: 4
        from: 0
        to: 100
        stepSize: 1
        value: root.player.volume
        Accessible.name: qsTr("Volume")
        onMoved: root.player.setVolume(Math.round(value))
        Keys.onLeftPressed: (event) => { event.accepted = true }
        Keys.onRightPressed: (event) => { event.accepted = true }
    }
}
