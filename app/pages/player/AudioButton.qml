import QtQuick
import ZelvoApp

// The audio tracks; absent unless there is a track to choose besides "none".
PlayerTrackButton {
    objectName: "audioButton"
    text: S.audio
    iconSource: 0xE3A1   // audiotrack
    tracks: player.audioTracks
    onChosen: index => player.setAudioTrack(index)
}
