pragma ComponentBehavior: Bound
import QtQuick
import Zelvo.Fluent
import MpvPlayer

// The audio button of the control row: a menu of the audio tracks, the off entry first. Choosing the
// off entry switches the sound off.
Item {
    id: root

    // The player, handed in by the Loader that makes this control.
    required property MpvPlayer player

    readonly property bool opened: lazyMenu.opened
    // The menu is made when first opened and kept: a playback that never opens it never pays for
    // its entries and their fonts.
    FluLazyMenu {
        id: lazyMenu
        component: menuComponent
        host: root
    }

    function openMenu() {
        lazyMenu.open()
    }

    implicitWidth: visible ? 48 : 0
    implicitHeight: 48
    visible: root.player.audioTracks.length > 1

    function chooseTrack(index) {
        const tracks = root.player.audioTracks
        if (index < 0 || index >= tracks.length)
            return
        root.player.setAudioTrack(tracks[index])
    }

    ZelvoIconButton {
        objectName: "audioIconButton"
        anchors.fill: parent
        iconSize: 28
        iconSource: String.fromCodePoint(0xE405)
        Accessible.role: Accessible.ButtonMenu
        Accessible.name: qsTr("audio")
        onClicked: root.openMenu()
    }

    Component {
        id: menuComponent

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
                model: root.player.audioTracks
                delegate: ZelvoMenuItem {
                    id: entry
                    required property var modelData
                    required property int index
                    objectName: "audioTrack" + index
                    selected: modelData.selected === true
                    Accessible.name: entry.modelData.getDisplayTitle()
                    Accessible.description: entry.modelData.getDisplaySubtitle()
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
}
