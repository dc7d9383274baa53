import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The speaker: mutes, and unmutes to the volume before muting (100 when none was kept). While
// the pointer is over it a volume slider shows beside the icon.
Item {
    id: volume
    required property PlayerScreenModel player
    property int restoreVolume: 100

    objectName: "volumeButton"
    implicitWidth: icon.implicitWidth + (hover.hovered ? 112 + 4 : 0)
    implicitHeight: icon.implicitHeight

    HoverHandler {
        id: hover
    }

    PlayerIconButton {
        id: icon
        objectName: "volumeIcon"
        text: S.volume
        iconSource: volume.player.volume === 0 ? 0xE04F : 0xE050   // volume_off, volume_up
        onClicked: {
            if (volume.player.volume !== 0) {
                volume.restoreVolume = volume.player.volume
                volume.player.setVolume(0)
            } else {
                volume.player.setVolume(volume.restoreVolume)
            }
        }
    }
    FluSlider {
        objectName: "volumeSlider"
        anchors.left: icon.right
        anchors.leftMargin: 4
        anchors.verticalCenter: icon.verticalCenter
        width: 112
        from: 0
        to: 100
        value: Math.min(Math.max(volume.player.volume, 0), 100)
        text: S.volume + " " + Math.trunc(value)
        opacity: hover.hovered ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 100 } }
        onMoved: volume.player.setVolume(Math.trunc(value))
    }
}
