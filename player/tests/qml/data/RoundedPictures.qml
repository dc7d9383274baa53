import QtQuick
import Zelvo.Fluent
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
    readonly property alias sheet: sheet

    function episode(id, index) {
        return {
            id: id, name: "Episode " + index, parentIndexNumber: 1, indexNumber: index,
            runTimeTicks: 24 * 600000000,
            hasUserData: function() { return true },
            userData: { played: index === 1, playedPercentage: index === 1 ? 100 : 40 }
        }
    }

    QtObject {
        id: player
        property var item: scene.episode("e2", 2)
        property var episodes: [scene.episode("e1", 1), scene.episode("e2", 2)]
        function getPlaylistImageUrl(episode, maxWidth, maxHeight) { return scene.picture }
        function switchEpisode(episode) {}
    }

    PlaylistSheet {
        id: sheet
        anchors.fill: parent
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
