pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// The navigation pane's list of saved servers: one row per server (its picture, display name,
// remark and when it was last watched on), the current server marked; a click (or Enter / Space
// on the focused row) makes the row's server the current one. As tall as its rows: the pane
// scrolls it. Rows of servers whose last login check failed are tinted towards the critical colour;
// choosing a server whose stored password cannot be read opens its dialog to sign in again.
// A row's handle reorders the servers (not while the pane is compact or moving); a right click opens
// the server's menu: icon, remark, libraries, addresses, statistics, strm direct-link play,
// password, edit and delete, each through its dialog.
Item {
    id: control
    objectName: "serverListView"

    // Icon-only rows while the pane is compact.
    property bool compact: false
    // The pane is moving between its widths: rows as when compact, no drag.
    property bool animating: false
    readonly property bool iconOnly: compact || animating
    // Where the mark comes from and a selection goes: the shell's current server unless set.
    property alias currentServer: servers.currentServer
    readonly property alias model: servers

    implicitHeight: list.contentHeight
    height: implicitHeight

    ServerListModel { id: servers }
    ServerListActions { id: actions }

    // A chosen server whose stored password cannot be read: the user signs in again in its dialog.
    Connections {
        target: servers
        function onSignInNeeded(serverId) {
            control.menuServerId = serverId
            control.openDialog(serverDialog, { serverId: serverId, signInAgain: true },
                               (id) => { if (id !== null && id !== undefined) actions.editFinished(id) })
        }
    }

    // The critical colour and a text colour moved 60 % of the way towards it.
    readonly property color criticalColor: FluTheme.dark ? "#FF99A4" : "#C42B1C"
    function tinted(color, active) {
        if (active)
            return color
        const c = criticalColor
        return Qt.rgba(color.r + (c.r - color.r) * 0.6, color.g + (c.g - color.g) * 0.6,
                       color.b + (c.b - color.b) * 0.6, color.a + (c.a - color.a) * 0.6)
    }

    FluReorderList {
        id: list
        objectName: "serverList"
        width: parent.width
        height: contentHeight
        interactive: false
        model: servers
        reorderEnabled: !control.iconOnly
        onMoveRequested: (from, to) => actions.moveServer(from, to)
        Accessible.role: Accessible.List
        Accessible.name: S.servers

        delegate: T.ItemDelegate {
            id: row
            required property int index
            required property var serverId
            required property string name
            required property string remark
            required property string lastWatched
            required property bool isActive
            required property bool isJellyfin
            required property string iconSource
            required property string avatarSource
            required property bool selected

            objectName: "serverRow_" + serverId
            width: ListView.view.width
            implicitHeight: Math.max(40, content.implicitHeight + 12)
            focusPolicy: Qt.TabFocus
            hoverEnabled: true
            text: name
            highlighted: selected
            Accessible.role: Accessible.ListItem
            Accessible.name: name
            Accessible.selectable: true
            Accessible.selected: selected
            onClicked: servers.select(index)
            Keys.onReturnPressed: servers.select(index)
            Keys.onEnterPressed: servers.select(index)
            Keys.onMenuPressed: control.openMenu(row, serverId, width / 2, height / 2)

            // The right button is the menu's only (the row itself would take it for a click).
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                onClicked: (mouse) => control.openMenu(row, row.serverId, mouse.x, mouse.y)
            }

            background: Rectangle {
                x: 4
                y: 2
                width: row.width - 8
                height: row.height - 4
                radius: 4
                color: row.selected ? FluTheme.itemCheckColor
                                    : (row.pressed ? FluTheme.itemPressColor
                                                   : (row.hovered ? FluTheme.itemHoverColor : FluTheme.itemNormalColor))
                // The current server's mark.
                Rectangle {
                    objectName: "currentMark"
                    visible: row.selected
                    width: 3
                    height: 18
                    radius: 1.5
                    anchors.verticalCenter: parent.verticalCenter
                    color: FluTheme.primaryColor
                }
                FluFocusRectangle {
                    visible: row.activeFocus
                    radius: 4
                }
            }

            contentItem: Item {
                FluDragHandle {
                    id: handle
                    objectName: "serverHandle_" + row.serverId
                    visible: !control.iconOnly
                    width: 20
                    height: 32
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    targetList: list
                    targetRow: row
                    index: row.index
                }
                Row {
                    id: content
                    x: control.iconOnly ? (40 - avatar.width) / 2 : 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    EmbyAvatar {
                        id: avatar
                        anchors.verticalCenter: parent.verticalCenter
                        size: control.iconOnly ? 16 : 32
                        iconSource: row.iconSource
                        avatarSource: row.avatarSource
                        isJellyfin: row.isJellyfin
                    }
                    Column {
                        visible: !control.iconOnly
                        anchors.verticalCenter: parent.verticalCenter
                        width: row.width - 12 - avatar.width - 8 - 8 - handle.width - 4
                        FluText {
                            objectName: "serverName"
                            width: parent.width
                            textFormat: Text.PlainText
                            text: row.name
                            font: FluTextStyle.BodyStrong
                            elide: Text.ElideRight
                            color: control.tinted(FluTheme.fontPrimaryColor, row.isActive)
                        }
                        FluText {
                            objectName: "serverRemark"
                            visible: row.remark !== ""
                            width: parent.width
                            textFormat: Text.PlainText
                            text: row.remark
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            font: FluTextStyle.Caption
                            color: control.tinted(FluTheme.fontTertiaryColor, row.isActive)
                        }
                        FluText {
                            objectName: "serverLastWatched"
                            visible: row.lastWatched !== ""
                            width: parent.width
                            textFormat: Text.PlainText
                            text: row.lastWatched
                            font: FluTextStyle.Caption
                            color: control.tinted(FluTheme.fontTertiaryColor, row.isActive)
                        }
                    }
                }
            }
        }
    }

    // The menu of one server, opened at the pointer.
    property var menuServerId: null
    function openMenu(row, serverId, x, y) {
        control.menuServerId = serverId
        serverMenu.made().popup(row, x, y)
    }
    function strmOn(serverId) {
        for (const r of actions.rows) {
            if (r.id === serverId)
                return r.strmDirectLinkPlay
        }
        return false
    }

    // Made on the first right click and kept: a start that never opens it pays nothing for its
    // entries.
    FluLazyMenu {
        id: serverMenu
        host: control
        component: Component {
            FluMenu {
                objectName: "serverMenu"
                FluMenuItem {
                    objectName: "setIconEntry"; text: S.setIcon; iconSource: 0xE3F4
                    onTriggered: control.openDialog(iconDialog, {}, (url) => { if (url !== null) actions.setIconUrl(control._dialogServer, url) })
                }
                FluMenuItem {
                    objectName: "updateRemarkEntry"; text: S.updateRemark; iconSource: 0xE745
                    onTriggered: control.openDialog(remarkDialog, { remark: control.remarkOf(control.menuServerId) },
                                                    (text) => { if (text !== null) actions.updateRemark(control._dialogServer, text) })
                }
                FluMenuItem {
                    objectName: "libraryEntry"; text: S.library; iconSource: 0xE04A
                    onTriggered: control.openDialog(libraryDialog, { serverId: control.menuServerId })
                }
                FluMenuItem {
                    objectName: "serverRoutingEntry"; text: S.serverRouting; iconSource: 0xEACD
                    onTriggered: control.openDialog(routingDialog, { serverId: control.menuServerId })
                }
                FluMenuItem {
                    objectName: "libraryStatisticsEntry"; text: S.libraryStatistics; iconSource: 0xE26B
                    onTriggered: control.openDialog(statisticsDialog, { serverId: control.menuServerId })
                }
                FluMenuItem {
                    id: strmEntry
                    objectName: "strmEntry"; text: S.strmDirectLinkPlay; iconSource: 0xE157
                    readonly property bool on: control.menuServerId !== null && control.strmOn(control.menuServerId)
                    // The entry is a switch: a screen reader hears whether it is on (the entry
                    // stays uncheckable, so a click only asks, and the mark follows the server).
                    checked: on
                    // Room for the mark after the label, so the menu is wide enough for both.
                    rightPadding: 10 + 6 + 16 + 12
                    FluIcon {
                        objectName: "strmMark"
                        visible: strmEntry.on
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        iconSource: FluentIcons.CheckMark
                        iconSize: 16
                    }
                    onTriggered: {
                        const id = control.menuServerId
                        if (actions.toggleStrmDirectLinkPlay(id))
                            control.openDialog(strmConfirm, { serverId: id })
                    }
                }
                FluMenuItem {
                    objectName: "updatePasswordEntry"; text: S.updatePassword; iconSource: 0xE897
                    onTriggered: control.openDialog(passwordDialog, { serverId: control.menuServerId })
                }
                FluMenuItem {
                    objectName: "editEntry"; text: S.edit; iconSource: 0xE3C9
                    onTriggered: control.openDialog(serverDialog, { serverId: control.menuServerId },
                                                    (id) => { if (id !== null && id !== undefined) actions.editFinished(id) })
                }
                FluMenuItem {
                    objectName: "deleteEntry"; text: S["delete"]; iconSource: 0xE872
                    onTriggered: control.openDialog(deleteConfirm, {
                        serverId: control.menuServerId,
                        message: S.deleteServerConfirm(actions.displayName(control.menuServerId))
                    })
                }
            }
        }
    }

    function remarkOf(serverId) {
        for (const r of actions.rows) {
            if (r.id === serverId)
                return r.remark
        }
        return ""
    }

    // The server the open dialog was opened for.
    property var _dialogServer: null
    // Opens a dialog of the menu; `done` gets what it closes with (its `finished` argument).
    function openDialog(component, properties, done) {
        control._dialogServer = control.menuServerId
        const dialog = component.createObject(control, properties)
        if (!dialog)
            return null
        const server = control._dialogServer
        if (dialog.finished !== undefined) {
            dialog.finished.connect((result) => {
                control._dialogServer = server
                if (done)
                    done(result)
            })
        }
        // (The list going away closes and destroys its dialogs itself.)
        dialog.closed.connect(() => { if (dialog && typeof dialog.destroy === "function") dialog.destroy() })
        dialog.open()
        return dialog
    }

    Component { id: iconDialog; IconPackDialog {} }
    Component { id: remarkDialog; ServerRemarkDialog {} }
    Component { id: libraryDialog; LibraryManageDialog {} }
    Component { id: routingDialog; ServerRoutingDialog {} }
    Component { id: statisticsDialog; LibraryStatisticsDialog {} }
    Component { id: passwordDialog; ServerUpdatePasswordDialog {} }
    Component { id: serverDialog; ServerDialog {} }

    // The confirmations too are made when asked for, like the dialogs above.
    Component {
        id: strmConfirm
        FluContentDialog {
            objectName: "strmConfirm"
            property var serverId: null
            title: S.tip
            message: S.strmDirectLinkPlayDescription
            negativeText: S.cancel
            positiveText: S.open
            onPositiveClicked: actions.setStrmDirectLinkPlayConfirmed(serverId)
        }
    }
    Component {
        id: deleteConfirm
        FluContentDialog {
            objectName: "deleteServerConfirm"
            property var serverId: null
            title: S.deleteServer
            negativeText: S.cancel
            positiveText: S.confirm
            onPositiveClicked: actions.deleteServer(serverId)
        }
    }
}
