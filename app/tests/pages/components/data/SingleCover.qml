import QtQuick
import ZelvoApp

// One poster tile and one landscape tile of given items, for clicks and menus.
Item {
    id: root
    property var poster
    property var episode
    property var serverId
    property bool showRemoveFromResume: true

    ItemCover {
        objectName: "singlePoster"
        x: 16
        y: 16
        width: 144
        height: 144 * 1.5 + 56
        item: root.poster
        serverId: root.serverId
    }
    EpisodeCover {
        objectName: "singleEpisode"
        x: 200
        y: 16
        width: 240
        height: 240 * 9 / 16 + 44
        item: root.episode
        serverId: root.serverId
        showRemoveFromResume: root.showRemoveFromResume
    }
}
