pragma ComponentBehavior: Bound
import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The "All" tab of the search page: one section per server whose search found items, in the order
// the servers' results came to be, 16 apart. A section is the server's name with a forward mark
// (clicking it selects that server's tab) over a row of its covers, which act on that server.
// Servers still loading or failed have no section; with no section the progress view shows while
// one loads, else the empty view.
Item {
    id: root

    property SearchScreenHolder searchHolder: null

    readonly property string status: searchHolder ? searchHolder.federatedStatus : "none"
    // A wide window: its shorter side at least 600 (as App::isTablet decides).
    readonly property bool wide: Math.min(root.Window.width, root.Window.height) >= 600

    ListView {
        id: list
        objectName: "federatedSections"
        anchors.fill: parent
        visible: root.status === "sections"
        model: root.searchHolder ? root.searchHolder.sections : null
        spacing: 16
        bottomMargin: 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.List

        delegate: Column {
            id: section
            required property var serverId
            required property string name
            required property int tab
            required property var result

            objectName: "searchSection_" + serverId
            width: list.width
            spacing: 8

            Item {
                id: header
                objectName: "searchSectionHeader_" + section.serverId
                width: section.width
                height: 36
                activeFocusOnTab: true
                Accessible.role: Accessible.Link
                Accessible.name: section.name
                Keys.onReturnPressed: root.searchHolder.selectTab(section.tab)
                Keys.onSpacePressed: root.searchHolder.selectTab(section.tab)

                Rectangle {
                    anchors.fill: parent
                    color: headerMouse.containsMouse ? FluTheme.itemHoverColor : "transparent"
                }
                Item {
                    anchors.fill: parent
                    anchors.margins: 2
                    FluFocusRectangle { visible: header.activeFocus }
                }
                Row {
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    FluText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: section.name
                        textFormat: Text.PlainText
                        font.pixelSize: 18
                        font.bold: true
                    }
                    FluIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        iconSource: 0xE5C8
                        iconSize: 16
                        iconColor: FluTheme.fontPrimaryColor
                    }
                }
                MouseArea {
                    id: headerMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.searchHolder.selectTab(section.tab)
                }
            }

            ItemCoverList {
                objectName: "searchSectionTiles_" + section.serverId
                width: section.width
                items: section.result ? section.result.model : null
                serverId: section.serverId
                readonly property bool portrait: section.result ? section.result.portrait : true
                aspectRatio: portrait ? 2 / 3 : 16 / 9
                itemWidth: portrait ? (root.wide ? 144 : 112) : (root.wide ? 216 : 184)
                spacing: root.wide ? 16 : 8
                maxLines: 1
                showYear: true
            }
        }
    }
    // The list's eased wheel, beneath its rows: a row under the pointer may take a sideways step
    // first.
    FluWheelScroller {
        flickable: list
        underContent: true
    }

    ZelvoLoading {
        objectName: "federatedLoading"
        anchors.fill: parent
        visible: root.status === "loading"
    }

    ZelvoEmpty {
        objectName: "federatedEmpty"
        anchors.fill: parent
        visible: root.status === "empty"
    }
}
