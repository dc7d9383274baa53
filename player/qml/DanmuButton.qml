import QtQuick
import Zelvo.Fluent
import DanmuManager
import MpvPlayer

// The danmaku button of the control row. Its menu lists the loaded danmaku tracks, tells whether
// sources are loading, failed or found nothing, and offers show/hide, search and a local file. All it
// shows is derived from the danmaku manager.
Item {
    id: root

    // The player and the main window (handed on to the dialogs), handed in by the Loader that
    // makes this control.
    required property MpvPlayer player
    required property var mainWindow

    readonly property bool opened: lazyMenu.opened
    // The menu is made when first opened and kept: a playback that never opens it never pays for
    // its entries and their fonts.
    FluLazyMenu {
        id: lazyMenu
        component: menuComponent
        host: root
    }
    property bool danmuSearchOpened: false

    // The manager's values; tests hand in their own.
    property var tracks: DanmuManager.danmuTracks
    property bool initialed: DanmuManager.isJsInitialized === true
    property bool danmuVisible: DanmuManager.visible

    readonly property var successTracks: {
        const list = []
        const all = tracks || []
        for (let i = 0; i < all.length; ++i) {
            if (all[i].state === 2)
                list.push(all[i])
        }
        return list
    }
    readonly property bool _anyLoading: _hasState(1)
    readonly property bool _anyFailure: _hasState(3)
    readonly property bool isLoading: _anyLoading
    readonly property bool isFailure: _anyFailure && successTracks.length <= 1 && !isLoading
    readonly property bool isEmpty: !_anyFailure && successTracks.length <= 1 && !isLoading
    readonly property var shownTracks: successTracks.length > 1 && initialed ? successTracks : []

    function _hasState(state) {
        const all = tracks || []
        for (let i = 0; i < all.length; ++i) {
            if (all[i].state === state)
                return true
        }
        return false
    }

    visible: root.player.playerConfig.danmuConfig.enable
    implicitWidth: visible ? 48 : 0
    implicitHeight: 48

    QtObject {
        id: danmuSearchRegister
        property var _to: null
        on_ToChanged: {
            if (!_to)
                return
            root.danmuSearchOpened = true
            _to.closing.connect(function() { root.danmuSearchOpened = false })
        }
    }

    ZelvoIconButton {
        id: button
        objectName: "danmuIconButton"
        anchors.fill: parent
        Accessible.role: Accessible.ButtonMenu
        Accessible.name: qsTr("danmu")
        onClicked: lazyMenu.open()
        // A glyph of the program's icon font, white as drawn over the video: no picture is read, so a
        // playback opens none of Qt's image-format plugins for its controls.
        iconDelegate: Component {
            ZelvoIcon {
                objectName: "danmuIcon"
                width: 24
                height: 24
                fontSource: "qrc:/res/font/zelvoIcons.ttf"
                iconSource: "\uE904"
                iconSize: 24
                iconColor: "#FFFFFF"
            }
        }
    }

    component StatusRow: Row {
        property int glyph: 0
        property string label: ""
        property bool underline: false
        spacing: 6
        leftPadding: 6
        ZelvoIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: parent.glyph !== 0
            iconSource: String.fromCodePoint(parent.glyph)
            iconSize: 16
            iconColor: FluTheme.fontSecondaryColor
        }
        FluText {
            anchors.verticalCenter: parent.verticalCenter
            text: parent.label
            font.underline: parent.underline
        }
    }

    // Made by the lazy menu in this file's context, where the button's names resolve; the build's
    // QML check reads a component's names only in a bound file, and binding this file would keep
    // the icon delegate from being made by the icon button's own Loader.
    // qmllint disable unqualified
    Component {
        id: menuComponent

        ZelvoMenu {
            id: menu
            objectName: "danmuMenu"
            width: 208
            x: (root.width - width) / 2
            y: -height - 8
            modal: true
            dim: false
            topPadding: 4

            Item {
                objectName: "danmuHeader"
                height: 40
                FluText {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("danmu")
                    font.family: FluTextStyle.BodyStrong.family
                    font.weight: FluTextStyle.BodyStrong.weight
                    font.pixelSize: 15
                }
            }

            // The loaded tracks, right after the heading.
            Instantiator {
                model: root.shownTracks
                delegate: ZelvoMenuItem {
                    id: entry
                    required property var modelData
                    required property int index
                    objectName: "danmuTrack" + index
                    selected: modelData.selected === true
                    text: modelData.title
                    contentItem: TrackEntryContent {
                        leftPadding: 6
                        title: entry.modelData.title
                        subtitle: entry.modelData.type !== 0 ? qsTr("danmuCount").arg(entry.modelData.count) : ""
                    }
                    // Choosing a track changes the manager's list, and every track entry is made
                    // anew from it, this one too: it is out of the menu before the menu hears of
                    // the choice, so the entry closes the menu itself, with what it keeps of the
                    // menu and its track before the call.
                    onTriggered: {
                        const chosenFrom = menu
                        const track = entry.modelData
                        DanmuManager.setDanmuTrack(track)
                        chosenFrom.close()
                    }
                }
            }

            ZelvoMenuItem {
                objectName: "notInitialedItem"
                visible: !root.initialed
                text: "Danmaku not initialed"
            }
            ZelvoMenuItem {
                objectName: "retryItem"
                visible: root.isFailure && root.initialed
                text: qsTr("loadFailedClickToRetry")
                contentItem: StatusRow {
                    glyph: 0xE88E
                    label: qsTr("loadFailedClickToRetry")
                    underline: true
                }
                onTriggered: DanmuManager.retryInitDanmu()
            }
            ZelvoMenuItem {
                objectName: "notFoundItem"
                visible: root.isEmpty && root.initialed
                interactive: false
                text: qsTr("notFoundDanmu")
                contentItem: StatusRow {
                    glyph: 0xE86C
                    label: qsTr("notFoundDanmu")
                }
            }
            ZelvoMenuItem {
                objectName: "loadingItem"
                visible: root.isLoading && root.initialed
                interactive: false
                text: qsTr("loadingDanmu")
                contentItem: Row {
                    spacing: 8
                    leftPadding: 6
                    FluText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("loadingDanmu")
                    }
                    FluProgressRing {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        strokeWidth: 3
                        indeterminate: true
                    }
                }
            }
            ZelvoMenuSeparator {
                objectName: "danmuSeparator"
                visible: (root.tracks && root.tracks.length > 0) || root.isLoading
                height: visible ? implicitHeight : 0
            }
            ZelvoMenuItem {
                objectName: "toggleVisibleItem"
                text: root.danmuVisible ? qsTr("hideDanmu") : qsTr("showDanmu")
                onTriggered: DanmuManager.toggleVisible()
            }
            ZelvoMenuItem {
                objectName: "searchItem"
                text: qsTr("searchDanmu")
                onTriggered: FluRouter.navigate("/danmuSearch", { mainWindow: root.mainWindow, player: root.player },
                                                danmuSearchRegister)
            }
            ZelvoMenuItem {
                objectName: "localFileItem"
                text: qsTr("addLocalDanmu")
                onTriggered: fileDialog.open()
            }
        }
    }
    // qmllint enable unqualified

    LazyFileDialog {
        id: fileDialog
        objectName: "danmuFileDialog"
        onAccepted: (file) => DanmuManager.loadLocalDanmu(file)
    }
}
