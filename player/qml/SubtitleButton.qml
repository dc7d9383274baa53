pragma ComponentBehavior: Bound
import QtQuick
import Zelvo.Fluent
import MpvPlayer

// The subtitle button of the control row: a menu of the subtitle tracks for slot 1 (primary) or slot 2
// (secondary) and an entry that adds a subtitle file from disk. The engine's selection is the only
// truth: the entries are rebuilt from every track list the player reports.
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
    property bool isPrimarySub: true

    implicitWidth: visible ? 48 : 0
    implicitHeight: 48
    visible: root.player.subtitleTracks.length > 0

    function isSelected(track) {
        return isPrimarySub ? track.selected === true : track.secondarySelected === true
    }

    // One engine track can fill one slot only; the off entry and not yet loaded server subtitles
    // (id -1) stay available in both.
    function isDisabled(track) {
        if (track.id === -1)
            return false
        return isPrimarySub ? track.secondarySelected === true : track.selected === true
    }

    function chooseTrack(index) {
        const tracks = root.player.subtitleTracks
        if (index < 0 || index >= tracks.length)
            return
        const track = tracks[index]
        if (isDisabled(track))
            return
        if (isPrimarySub)
            root.player.setSubtitleTrack(track)
        else
            root.player.setSecondarySubtitleTrack(track)
    }

    ZelvoIconButton {
        objectName: "subtitleIconButton"
        anchors.fill: parent
        iconSize: 28
        iconSource: String.fromCodePoint(0xE01C)
        Accessible.role: Accessible.ButtonMenu
        Accessible.name: qsTr("subtitle")
        onClicked: root.openMenu()
    }

    Component {
        id: menuComponent

        ZelvoMenu {
            id: menu
            objectName: "subtitleMenu"
            width: 208
            x: (root.width - width) / 2
            y: -height - 8
            modal: true
            dim: false
            topPadding: 4

            Item {
                objectName: "subtitleHeader"
                height: 40
                FluText {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("subtitle")
                    font.family: FluTextStyle.BodyStrong.family
                    font.weight: FluTextStyle.BodyStrong.weight
                    font.pixelSize: 15
                }
                SlotSwitch {
                    objectName: "slotSwitch"
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    primary: root.isPrimarySub
                    onPrimaryChanged: root.isPrimarySub = primary
                }
            }

            // The track entries, right after the header: rebuilt with every list the player reports.
            Instantiator {
                model: root.player.subtitleTracks
                delegate: ZelvoMenuItem {
                    id: entry
                    required property var modelData
                    required property int index
                    objectName: "subtitleTrack" + index
                    selected: root.isSelected(modelData)
                    enabled: !root.isDisabled(modelData)
                    Accessible.name: entry.modelData.getDisplayTitle()
                    // Why the entry cannot be chosen, where the screen only greys it out.
                    Accessible.description: enabled ? entry.modelData.getDisplaySubtitle()
                                                    : (root.isPrimarySub ? qsTr("Shown as subtitle 2") : qsTr("Shown as subtitle 1"))
                    contentItem: TrackEntryContent {
                        leftPadding: 16
                        title: entry.modelData.getDisplayTitle()
                        subtitle: entry.modelData.getDisplaySubtitle()
                    }
                    onTriggered: root.chooseTrack(index)
                }
            }

            ZelvoMenuSeparator { objectName: "subtitleSeparator" }

            ZelvoMenuItem {
                objectName: "addSubtitleItem"
                text: qsTr("addSubtitle")
                contentItem: Row {
                    leftPadding: 6
                    spacing: 8
                    ZelvoIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        iconSource: String.fromCodePoint(0xE145)
                        iconSize: 20
                    }
                    FluText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("addSubtitle")
                    }
                }
                onTriggered: fileDialog.open()
            }
        }
    }

    LazyFileDialog {
        id: fileDialog
        objectName: "subtitleFileDialog"
        onAccepted: (file) => root.player.addSubtitle(file)
    }
}
