pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// The episode strip of the playback-information page: "More from <season>" (a drop-down of the
// series' seasons when it has two or more), the jump button at the right end, and the season's
// episodes as landscape tiles 200 wide with the page item marked and the episode being loaded
// showing its loading mark. A tile moves the page to that episode. Laid out as the other sections
// (heading line, 8, the strip and its scroll bar, 16); hidden, heading included, without episodes.
Column {
    id: section

    property var holder: null
    property var serverId: Router.shellServer ? Router.shellServer.serverId : undefined

    readonly property ItemListModel episodes: holder ? holder.episodes : null
    readonly property var seasonEntries: holder ? holder.seasonEntries : []
    readonly property alias strip: strip

    // Scrolls the strip so tile `index` stands in the middle (once the frame is drawn).
    function scrollTo(index) {
        Qt.callLater(() => { if (strip) strip.jumpToIndex(index) }) // qmllint disable type
    }

    readonly property bool shown: episodes !== null && episodes.count > 0

    objectName: "episodesSection"
    width: parent ? parent.width : 0
    visible: shown
    height: shown ? implicitHeight : 0
    spacing: 0

    Connections {
        target: section.holder
        function onScrollStrip(index) { section.scrollTo(index) }
    }

    Item {
        id: headerLine
        x: 16
        width: section.width - 32
        height: 32

        Rectangle {
            id: seasonButton
            objectName: "seasonLine"
            readonly property bool hasMenu: section.seasonEntries.length >= 2
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(seasonRow.implicitWidth + 12, headerLine.width - jumpButton.width - 8)
            height: 32
            radius: 4
            color: hasMenu && seasonMouse.containsMouse ? FluTheme.itemHoverColor : "transparent"
            Accessible.role: hasMenu ? Accessible.ComboBox : Accessible.StaticText
            Accessible.name: seasonText.text
            Accessible.onPressAction: if (hasMenu) seasonMenu.open()

            Row {
                id: seasonRow
                x: 0
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                FluText {
                    id: seasonText
                    objectName: "seasonLineText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, headerLine.width - jumpButton.width - 40)
                    text: S.moreFromSeason(section.holder ? section.holder.seasonName : "")
                    textFormat: Text.PlainText
                    font.pixelSize: 18
                    font.bold: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                FluIcon {
                    objectName: "seasonMenuArrow"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: seasonButton.hasMenu
                    iconSource: FluentIcons.ChevronDown
                    iconSize: 18
                }
            }
            MouseArea {
                id: seasonMouse
                anchors.fill: parent
                enabled: seasonButton.hasMenu
                hoverEnabled: true
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: seasonMenu.open()
            }

            // The seasons, below the line's left edge.
            T.Popup {
                id: seasonMenu
                objectName: "seasonMenu"
                y: seasonButton.height + 2
                width: 240
                padding: 4
                focus: true
                closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
                implicitHeight: Math.min(seasonList.contentHeight + topPadding + bottomPadding,
                                         (section.Window.window ? section.Window.window.height : 600) * 0.6)
                contentItem: ListView {
                    id: seasonList
                    clip: true
                    model: section.seasonEntries
                    boundsBehavior: Flickable.StopAtBounds
                    Accessible.role: Accessible.PopupMenu
                    Accessible.name: seasonText.text
                    delegate: Rectangle {
                        id: seasonEntry
                        objectName: "seasonEntry_" + index
                        required property selectorEntry modelData
                        required property int index
                        width: ListView.view.width
                        height: 36
                        radius: 4
                        color: modelData.selected ? FluTheme.itemCheckColor
                              : entryMouse.containsMouse ? FluTheme.itemHoverColor : "transparent"
                        Accessible.role: Accessible.MenuItem
                        Accessible.name: modelData.title
                        Accessible.checkable: true
                        Accessible.checked: modelData.selected
                        Accessible.onPressAction: seasonEntry.pick()

                        function pick() {
                            seasonMenu.close()
                            if (section.holder)
                                section.holder.changeSeason(index)
                        }

                        Rectangle {
                            visible: seasonEntry.modelData.selected
                            width: 3
                            height: 16
                            radius: 1.5
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            color: FluTheme.primaryColor
                        }
                        FluText {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.leftMargin: 10
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            text: seasonEntry.modelData.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                        }
                        MouseArea {
                            id: entryMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: seasonEntry.pick()
                        }
                    }
                }
                background: Rectangle {
                    radius: 6
                    color: FluTheme.dark ? Qt.rgba(45 / 255, 45 / 255, 45 / 255, 1) : Qt.rgba(249 / 255, 249 / 255, 249 / 255, 1)
                    border.width: 1
                    border.color: FluTheme.dark ? Qt.rgba(26 / 255, 26 / 255, 26 / 255, 1) : Qt.rgba(191 / 255, 191 / 255, 191 / 255, 1)
                    FluShadow { radius: 6; elevation: 8; color: "#000000" }
                }
            }
        }

        FluIconButton {
            id: jumpButton
            objectName: "jumpButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            iconSource: 0xE242
            iconSize: 20
            text: S.jump
            onClicked: jumpDialog.open()
        }
    }

    Item { width: 1; height: 8 }
    EpisodeCoverList {
        id: strip
        objectName: "episodeStrip"
        width: section.width
        items: section.episodes
        serverId: section.serverId
        itemWidth: 200
        spacing: 16
        imagePriority: ["primary", "thumb", "backdrop"]
        selectedItem: section.holder ? section.holder.currentEpisode : null
        pendingItem: section.holder ? section.holder.loadingEpisode : null
        tapAction: (item) => { if (section.holder) section.holder.changeEpisodeTo(item) }
    }
    // The strip's scroll bar: always shown, draggable.
    Item { width: 1; height: 4 }
    FluScrollBar {
        objectName: "episodeScrollBar"
        x: 16
        width: section.width - 32
        orientation: Qt.Horizontal
        policy: T.ScrollBar.AlwaysOn
        size: strip.view.visibleArea.widthRatio
        position: strip.view.visibleArea.xPosition
        active: true
        onPositionChanged: if (pressed) strip.view.contentX = position * strip.view.contentWidth + strip.view.originX
        // A drag sets the position itself: it follows the row again afterwards.
        onPressedChanged: if (!pressed) position = Qt.binding(() => strip.view.visibleArea.xPosition)
    }
    Item { width: 1; height: 16 }

    JumpEpisodeDialog {
        id: jumpDialog
        parent: T.Overlay.overlay
        holder: section.holder
    }
}
