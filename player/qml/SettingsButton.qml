pragma ComponentBehavior: Bound
import QtQuick
import Zelvo.Fluent
import VideoAspectEnum
import Anime4KEnum
import MpvPlayer

// The settings button of the control row: scaling mode, Anime4K, the doors to the skip, subtitle and
// danmaku dialogs and the engine's statistics overlay. Each dialog flag stays true while its window
// exists, so the control row keeps the controls hidden meanwhile.
Item {
    id: root

    // The player and the main window (handed on to the dialogs), handed in by the Loader that
    // makes this control.
    required property MpvPlayer player
    required property var mainWindow

    readonly property bool opened: lazyMenu.opened || root._subMenuOpened
    // The menu and its sub-menus are made when first opened and kept: a playback that never opens
    // them never pays for their entries, nor for the font the Anime4K list's first entry needs.
    FluLazyMenu {
        id: lazyMenu
        component: menuComponent
        host: root
    }
    property bool _subMenuOpened: false

    function openMenu() {
        lazyMenu.open()
    }

    property bool subtitleSettingsOpened: false
    property bool danmuSettingsOpened: false
    property bool skipIntroOutroSettingsOpened: false

    readonly property bool _hasSeries: root.player.item.hasSeriesId()
    readonly property bool _danmuEnabled: root.player.playerConfig.danmuConfig.enable

    implicitWidth: 48
    implicitHeight: 48

    // A register hands the router's window to its flag and clears the flag when the window closes.
    component WindowRegister: QtObject {
        property var _to: null
        property var openHandler: null
        property var closeHandler: null
        on_ToChanged: {
            if (!_to)
                return
            if (openHandler)
                openHandler()
            const close = closeHandler
            _to.closing.connect(function() { if (close) close() })
        }
    }

    WindowRegister {
        id: skipIntroOutroSettingsRegister
        openHandler: function() { root.skipIntroOutroSettingsOpened = true }
        closeHandler: function() { root.skipIntroOutroSettingsOpened = false }
    }
    WindowRegister {
        id: subtitleSettingsRegister
        openHandler: function() { root.subtitleSettingsOpened = true }
        closeHandler: function() { root.subtitleSettingsOpened = false }
    }
    WindowRegister {
        id: danmuSettingsRegister
        openHandler: function() { root.danmuSettingsOpened = true }
        closeHandler: function() { root.danmuSettingsOpened = false }
    }

    function navigate(route, register) {
        FluRouter.navigate(route, { mainWindow: root.mainWindow, player: root.player }, register)
    }

    ZelvoIconButton {
        objectName: "settingsIconButton"
        anchors.fill: parent
        iconSize: 28
        iconSource: String.fromCodePoint(0xE8B8)
        Accessible.role: Accessible.ButtonMenu
        Accessible.name: qsTr("settings")
        onClicked: root.openMenu()
    }

    // What an entry with a 20 px icon needs: padding, icon, spacing and text.
    function _need(metrics) { return metrics.advanceWidth + 20 + 20 + 8 }

    component IconEntry: ZelvoMenuItem {
        id: entry
        property int glyph: 0
        contentItem: Row {
            spacing: 8
            ZelvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                iconSource: String.fromCodePoint(entry.glyph)
                iconSize: 20
            }
            FluText {
                anchors.verticalCenter: parent.verticalCenter
                text: entry.text
            }
        }
    }

    Component {
        id: menuComponent

        ZelvoMenu {
            id: menu
            objectName: "settingsMenu"
            width: Math.max(128, root._need(statsMetrics) + 12, root._need(subtitleMetrics) + 12,
                            danmuSettingsItem.visible ? root._need(danmuMetrics) + 12 : 0,
                            skipItem.visible ? root._need(skipMetrics) + 12 : 0)
            x: (root.width - width) / 2
            y: -height - 8
            modal: true
            dim: false

            Binding {
                target: root
                property: "_subMenuOpened"
                value: scalingMenu.opened || anime4kMenu.opened
            }

            TextMetrics { id: statsMetrics; text: statsItem.text; font: statsItem.font }
            TextMetrics { id: subtitleMetrics; text: subtitleSettingsItem.text; font: subtitleSettingsItem.font }
            TextMetrics { id: danmuMetrics; text: danmuSettingsItem.text; font: danmuSettingsItem.font }
            TextMetrics { id: skipMetrics; text: skipItem.text; font: skipItem.font }

            Item {
                objectName: "settingsHeader"
                width: menu.width
                height: 40
                FluText {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("settings")
                    font.family: FluTextStyle.BodyStrong.family
                    font.weight: FluTextStyle.BodyStrong.weight
                    font.pixelSize: 15
                }
            }

            ZelvoMenu {
                id: scalingMenu
                objectName: "scalingMenu"
                title: qsTr("scalingMode")
                Instantiator {
                    // Qt 6.4's QML check takes this enumeration's values for unknown names here.
                    model: [
                        { text: qsTr("fit"), value: VideoAspectEnum.Fit }, // qmllint disable unqualified
                        { text: qsTr("stretch"), value: VideoAspectEnum.Stretch },
                        { text: qsTr("crop"), value: VideoAspectEnum.Crop }
                    ]
                    delegate: ZelvoMenuItem {
                        required property var modelData
                        text: modelData.text
                        selected: root.player.videoAspect === modelData.value
                        onTriggered: root.player.setVideoAspect(modelData.value)
                    }
                }
            }

            ZelvoMenu {
                id: anime4kMenu
                objectName: "anime4kMenu"
                title: "Anime4K"
                Instantiator {
                    model: [
                        { text: "关闭", value: Anime4KEnum.Off },
                        { text: "Mode A (HQ)", value: Anime4KEnum.ModeAHQ },
                        { text: "Mode B (HQ)", value: Anime4KEnum.ModeBHQ },
                        { text: "Mode C (HQ)", value: Anime4KEnum.ModeCHQ },
                        { text: "Mode A+A (HQ)", value: Anime4KEnum.ModeAAHQ },
                        { text: "Mode B+B (HQ)", value: Anime4KEnum.ModeBBHQ },
                        { text: "Mode C+A (HQ)", value: Anime4KEnum.ModeCAHQ }
                    ]
                    delegate: ZelvoMenuItem {
                        required property var modelData
                        text: modelData.text
                        selected: root.player.anime4k === modelData.value
                        onTriggered: root.player.setAnime4K(modelData.value)
                    }
                }
                ZelvoMenuSeparator { objectName: "anime4kSeparator" }
                Instantiator {
                    model: [
                        { text: "Mode A (Fast)", value: Anime4KEnum.ModeAFast },
                        { text: "Mode B (Fast)", value: Anime4KEnum.ModeBFast },
                        { text: "Mode C (Fast)", value: Anime4KEnum.ModeCFast },
                        { text: "Mode A+A (Fast)", value: Anime4KEnum.ModeAAFast },
                        { text: "Mode B+B (Fast)", value: Anime4KEnum.ModeBBFast },
                        { text: "Mode C+A (Fast)", value: Anime4KEnum.ModeCAFast }
                    ]
                    delegate: ZelvoMenuItem {
                        required property var modelData
                        text: modelData.text
                        selected: root.player.anime4k === modelData.value
                        onTriggered: root.player.setAnime4K(modelData.value)
                    }
                }
            }

            IconEntry {
                id: skipItem
                objectName: "skipIntroOutroItem"
                glyph: 0xE02C
                text: qsTr("skipIntroOutro")
                visible: root._hasSeries
                onTriggered: root.navigate("/skipIntroOutroSettings", skipIntroOutroSettingsRegister)
            }
            IconEntry {
                id: subtitleSettingsItem
                objectName: "subtitleSettingsItem"
                glyph: 0xF355
                text: qsTr("subtitleSettings")
                onTriggered: root.navigate("/subtitleSettings", subtitleSettingsRegister)
            }
            IconEntry {
                id: danmuSettingsItem
                objectName: "danmuSettingsItem"
                glyph: 0xF355
                text: qsTr("danmuSettings")
                visible: root._danmuEnabled
                onTriggered: root.navigate("/danmuSettings", danmuSettingsRegister)
            }
            IconEntry {
                id: statsItem
                objectName: "statsItem"
                glyph: 0xE88E
                text: qsTr("stats")
                onTriggered: root.player.toggleStatsShown()
            }
        }
    }
}
