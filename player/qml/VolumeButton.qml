import QtQuick
import Zelvo.Fluent

// Part of the controls that the main window (Main.qml) makes by address through Loaders: it reads
// the window's `player` and `mainWindow` through the Loaders' scope, which no type describes, so
// names of that scope are not checked.
// qmllint disable unqualified

// Mute toggle and volume slider. The arrow keys keep their player-wide meaning (seeking), so the
// slider swallows them.
Row {
    id: root

    spacing: 4

    ZelvoIconButton {
        objectName: "muteButton"
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 48
        implicitHeight: 48
        iconSize: 28
        iconSource: String.fromCodePoint(player.volume === 0 ? 0xE04F : 0xE050)
        onClicked: player.toggleMute()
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
        value: player.volume
        onMoved: player.setVolume(Math.round(value))
        Keys.onLeftPressed: (event) => { event.accepted = true }
        Keys.onRightPressed: (event) => { event.accepted = true }
    }
}
