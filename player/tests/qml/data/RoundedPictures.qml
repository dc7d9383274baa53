import QtQuick
import Zelvo.Fluent
import MpvPlayer
import "../../../qml"

// The play list sheet with two episodes and two danmaku search covers, over a green ground, every
// picture a plain red square: the rounded corners show green (or the sheet's dark ground) where the
// square's corners would be.
Rectangle {
    id: scene
    width: 800
    height: 360
    color: "#00ff00"

    property url picture: ""
    // A player whose session lists two episodes, whose pictures are `picture`.
    required property MpvPlayer player
    readonly property alias sheet: sheet

    PlaylistSheet {
        id: sheet
        anchors.fill: parent
        player: scene.player
    }

    Row {
        x: 40
        y: 40
        spacing: 40
        RoundedPicture {
            objectName: "searchCover0"
            width: 70
            height: 105
            radius: 10
            source: scene.picture
        }
        RoundedPicture {
            objectName: "searchCover1"
            width: 70
            height: 105
            radius: 10
            source: scene.picture
        }
    }
}
