import QtQuick
import Zelvo.Fluent
import ZelvoApp

// Elapsed time, the seek slider and the total time. Dragging moves the elapsed label only;
// releasing seeks once.
Item {
    id: row
    required property PlayerScreenModel player
    objectName: "playerSeekBar"
    implicitHeight: Math.max(slider.implicitHeight, 24)

    readonly property real _shown: Math.min(Math.max(player.seekingPos >= 0 ? player.seekingPos : player.pos, 0),
                                            player.duration)
    readonly property real _buffered: Math.min(Math.max(player.bufferPos, 0), player.duration)

    FluText {
        id: elapsed
        objectName: "elapsedLabel"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: row.player.labelTime(row._shown, row.player.duration)
        color: "#F8F8F8"
    }
    ZelvoSeekBar {
        id: slider
        objectName: "seekSlider"
        anchors.left: elapsed.right
        anchors.right: total.left
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: S.playbackPosition
        dark: true
        value: Math.trunc(row._shown)
        secondaryValue: Math.trunc(row._buffered)
        minimum: 0
        maximum: Math.trunc(row.player.duration)
        onChange: value => row.player.setSeekingPos(Math.trunc(value))
        onChangeEnd: value => {
            row.player.seekTo(Math.trunc(value))
            clearSeeking.restart()
        }
    }
    Timer {
        id: clearSeeking
        interval: 200
        onTriggered: row.player.setSeekingPos(-1)
    }
    FluText {
        id: total
        objectName: "totalLabel"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: row.player.labelTime(row.player.duration, row.player.duration)
        color: "#F8F8F8"
    }
}
