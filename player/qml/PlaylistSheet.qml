pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Zelvo.Fluent
import MpvPlayer

// The episodes of the playing series and season in a sheet from the right edge; a tap switches to
// the episode. On every opening the list is scrolled to the playing episode.
Item {
    id: root

    // The player, handed in by the Loader that makes this control.
    required property MpvPlayer player

    readonly property bool opened: sheet.opened

    function isCurrent(episode) {
        const item = root.player.item
        if (!episode)
            return false
        return episode.id === item.id
               || (episode.parentIndexNumber === item.parentIndexNumber && episode.indexNumber === item.indexNumber)
    }

    function episodeTitle(episode) {
        return "S" + episode.parentIndexNumber + "E" + episode.indexNumber + " - " + episode.name
    }

    function durationText(ticks) {
        return ticks !== 0 ? Math.floor(ticks / 600000000) + "min" : ""
    }

    function currentIndex() {
        const episodes = root.player.episodes
        for (let i = 0; i < episodes.length; ++i) {
            if (isCurrent(episodes[i]))
                return i
        }
        return -1
    }

    function open() {
        const index = currentIndex()
        if (index >= 0)
            list.positionViewAtIndex(index, ListView.Center)
        sheet.open()
    }

    function close() { sheet.close() }

    FluSheet {
        id: sheet
        objectName: "playlistSheet"
        size: 400
        edge: Qt.RightEdge
        background: Rectangle { color: Qt.rgba(0, 0, 0, 0.8) }

        ListView {
            id: list
            objectName: "episodeList"
            anchors.fill: parent
            clip: true
            T.ScrollBar.vertical: FluScrollBar {}
            model: root.player.episodes
            delegate: Item {
                id: row
                required property var modelData
                required property int index
                readonly property bool current: root.isCurrent(modelData)
                readonly property color textColor: current ? FluTheme.primaryColor : FluTheme.fontPrimaryColor
                objectName: "episodeRow" + index
                width: ListView.view.width
                height: 88

                RoundedPicture {
                    id: picture
                    objectName: "episodePicture" + row.index
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 128
                    height: 72
                    radius: 8
                    source: root.player.getPlaylistImageUrl(row.modelData, 128, 72)
                    ZelvoIcon {
                        objectName: "placeholderIcon"
                        anchors.centerIn: parent
                        visible: picture.status === Image.Error
                        iconSource: String.fromCodePoint(0xE02C)
                        iconSize: 24
                    }
                    ZelvoIcon {
                        objectName: "playedMark"
                        anchors.top: parent.top
                        anchors.right: parent.right
                        anchors.margins: 4
                        visible: row.modelData.hasUserData() && row.modelData.userData.played === true
                        iconSource: String.fromCodePoint(0xE86C)
                        iconSize: 20
                        iconColor: FluTheme.primaryColor
                    }
                    Rectangle {
                        objectName: "progressBar"
                        anchors.left: parent.left
                        anchors.bottom: parent.bottom
                        height: 4
                        width: parent.width * Math.min(100, Math.max(0, row.modelData.hasUserData()
                                                                        ? row.modelData.userData.playedPercentage : 0)) / 100
                        visible: row.modelData.hasUserData() && row.modelData.userData.playedPercentage > 0
                        color: FluTheme.primaryColor
                    }
                }
                ColumnLayout {
                    anchors.left: picture.right
                    anchors.leftMargin: 8
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    FluText {
                        objectName: "episodeTitle"
                        Layout.fillWidth: true
                        text: root.episodeTitle(row.modelData)
                        textFormat: Text.PlainText
                        font: FluTextStyle.BodyStrong
                        color: row.textColor
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                        maximumLineCount: 3
                        elide: Text.ElideRight
                    }
                    FluText {
                        objectName: "episodeDuration"
                        text: root.durationText(row.modelData.runTimeTicks)
                        font: FluTextStyle.Caption
                        color: row.textColor
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        root.player.switchEpisode(row.modelData)
                        sheet.close()
                    }
                }
            }
        }
    }
}
