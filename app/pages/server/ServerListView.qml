import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// The navigation pane's list of saved servers: one row per server (its picture, display name,
// remark and when it was last watched on), the current server marked; a click (or Enter / Space
// on the focused row) makes the row's server the current one. As tall as its rows: the pane
// scrolls it. Rows of servers whose last login check failed are tinted towards the critical colour.
Item {
    id: control
    objectName: "serverListView"

    // Icon-only rows while the pane is compact.
    property bool compact: false
    // Where the mark comes from and a selection goes: the shell's current server unless set.
    property alias currentServer: servers.currentServer
    readonly property alias model: servers

    implicitHeight: list.contentHeight
    height: implicitHeight

    ServerListModel { id: servers }

    // The critical colour and a text colour moved 60 % of the way towards it.
    readonly property color criticalColor: FluTheme.dark ? "#FF99A4" : "#C42B1C"
    function tinted(color, active) {
        if (active)
            return color
        const c = criticalColor
        return Qt.rgba(color.r + (c.r - color.r) * 0.6, color.g + (c.g - color.g) * 0.6,
                       color.b + (c.b - color.b) * 0.6, color.a + (c.a - color.a) * 0.6)
    }

    ListView {
        id: list
        objectName: "serverList"
        width: parent.width
        height: contentHeight
        interactive: false
        model: servers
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
                Row {
                    id: content
                    x: control.compact ? (40 - avatar.width) / 2 : 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    EmbyAvatar {
                        id: avatar
                        anchors.verticalCenter: parent.verticalCenter
                        size: control.compact ? 16 : 32
                        iconSource: row.iconSource
                        avatarSource: row.avatarSource
                        isJellyfin: row.isJellyfin
                    }
                    Column {
                        visible: !control.compact
                        anchors.verticalCenter: parent.verticalCenter
                        width: row.width - 12 - avatar.width - 8 - 12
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
}
