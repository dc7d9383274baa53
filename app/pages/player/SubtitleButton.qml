import QtQuick
import ZelvoApp

// The subtitle tracks; absent unless there is a track to choose besides "none".
PlayerTrackButton {
    objectName: "subtitleButton"
    text: S.subtitle
    iconSource: 0xE048   // subtitles
    tracks: player.subtitleTracks
    onChosen: index => player.setSubtitleTrack(index)
}
