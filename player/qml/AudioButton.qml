import QtQuick
import QtQuick.Controls
import Zelvo.Fluent

// Part of the controls that the main window (Main.qml) makes by address through Loaders: it reads
// the window's `player` and `mainWindow` through the Loaders' scope, which no type describes, so
// names of that scope are not checked.
// qmllint disable unqualified

// The audio button of the control row: a menu of the audio tracks, the off entry first. Choosing the
// off entry switches the sound off.
Item {
    id: root

    readonly property bool opened: menu.opened

    implicitWidth: visible ? 48 : 0
    implicitHeight: 48
    visible: player.audioTracks !== undefined && player.audioTracks !== null && player.audioTracks.length > 1

    function chooseTrack(index) {
        const tracks = player.audioTracks
        if (!tracks || index < 0 || index >= tracks.length)
            return
        player.setAudioTrack(tracks[index])
    }

    ZelvoIconButton {
        objectName: "audioIconButton"
        anchors.fill: parent
        iconSize: 28
        iconSource: String.fromCodePoint(0xE405)
        onClicked: menu.open()
    }

    ZelvoMenu {
        id: menu
        objectName: "audioMenu"
        width: 208
        x: (root.width - width) / 2
        y: -height - 8
        modal: true
        dim: false
        topPadding: 4

        Item {
            objectName: "audioHeader"
            height: 40
            FluText {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("audio")
                font.family: FluTextStyle.BodyStrong.family
                font.weight: FluTextStyle.BodyStrong.weight
                font.pixelSize: 15
            }
        }

        Instantiator {
            model: player.audioTracks
            delegate: ZelvoMenuItem {
                id: entry
                required property var modelData
                required property int index
                objectName: "audioTrack" + index
                selected: modelData.selected === true
                contentItem: TrackEntryContent {
                    leftPadding: 16
                    title: entry.modelData.getDisplayTitle()
                    subtitle: entry.modelData.getDisplaySubtitle()
                }
                onTriggered: root.chooseTrack(index)
            }
        }
    }
}
