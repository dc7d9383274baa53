import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// The list's header is made by the list, which refuses a component bound to this file (Qt 6.4),
// so the file is not bound and names of the file read inside its components are not checked.
// qmllint disable unqualified

// The copies of the page's film or episode found on the saved servers: five filter buttons
// (resolution, video, frame rate, subtitle and audio language; the choices stay for the whole run),
// then the listed copies, the one shown by the page with an accent border. A click on a row closes
// the dialog with it; a click outside dismisses it. The rows follow the search as servers answer.
T.Popup {
    id: dialog
    objectName: "otherSourceDialog"

    // The page's holder (PlaybackInfoPageHolder).
    property var holder: null

    // Bumped whenever the rows or filters may have changed (bindings below read it).
    property int _revision: 0
    readonly property var _rows: { _revision; return holder ? holder.otherSourceRows : [] }
    readonly property int _loading: { _revision; return holder ? holder.otherSourcesLoading : 0 }

    Connections {
        target: dialog.holder
        function onOtherSourcesChanged() { dialog._revision++ }
        function onStateChanged() { dialog._revision++ }
    }

    parent: T.Overlay.overlay
    width: parent ? Math.min(640, parent.width - 48) : 640
    height: parent ? Math.min(720, parent.height - 48) : 600
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    modal: true
    dim: true
    focus: true
    padding: 16
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

    background: Rectangle {
        radius: 8
        color: FluTheme.dark ? Qt.rgba(43 / 255, 43 / 255, 43 / 255, 1) : "#FFFFFF"
        border.width: 1
        border.color: FluTheme.dark ? Qt.rgba(26 / 255, 26 / 255, 26 / 255, 1) : Qt.rgba(191 / 255, 191 / 255, 191 / 255, 1)
        FluShadow { radius: 8 }
    }
    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.4) }

    contentItem: Item {
        id: content
        objectName: "otherSourceDialogContent"
        Accessible.role: Accessible.Dialog
        Accessible.name: S.otherSourceCount(dialog._rows.length)

        // The filter buttons, scrolling sideways when the dialog is narrow.
        Flickable {
            id: filterBar
            anchors.left: parent.left
            anchors.right: parent.right
            height: 36
            contentWidth: filterRow.width
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: filterRow
                spacing: 8
                Repeater {
                    model: [
                        { filter: PlaybackInfoPageHolder.ResolutionFilter, icon: 0xE052, name: "resolution" },
                        { filter: PlaybackInfoPageHolder.VideoFilter, icon: 0xE3EE, name: "video" },
                        { filter: PlaybackInfoPageHolder.FrameRateFilter, icon: 0xE9E4, name: "frameRate" },
                        { filter: PlaybackInfoPageHolder.SubtitleFilter, icon: 0xE048, name: "subtitle" },
                        { filter: PlaybackInfoPageHolder.AudioFilter, icon: 0xE3A1, name: "audio" }
                    ]
                    delegate: Rectangle {
                        id: filterButton
                        required property var modelData
                        objectName: "filterButton_" + modelData.name
                        readonly property string text: { dialog._revision; return dialog.holder ? dialog.holder.filterLabel(modelData.filter) : "" }
                        readonly property bool active: { dialog._revision; return dialog.holder ? dialog.holder.filterActive(modelData.filter) : false }
                        width: buttonRow.implicitWidth + 20
                        height: 32
                        radius: 4
                        color: buttonMouse.containsMouse ? FluTheme.itemHoverColor : FluTheme.itemNormalColor
                        border.width: active ? 0.5 : 0
                        border.color: FluTheme.fontSecondaryColor
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        Accessible.onPressAction: flyout.openFor(filterButton, modelData.filter)
                        Row {
                            id: buttonRow
                            anchors.centerIn: parent
                            spacing: 6
                            FluIcon { iconSource: filterButton.modelData.icon; iconSize: 16; anchors.verticalCenter: parent.verticalCenter }
                            FluText { text: filterButton.text; anchors.verticalCenter: parent.verticalCenter }
                            FluIcon {
                                iconSource: flyout.opened && flyout.filter === filterButton.modelData.filter
                                            ? FluentIcons.ChevronUp : FluentIcons.ChevronDown
                                iconSize: 14
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                        MouseArea {
                            id: buttonMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: flyout.openFor(filterButton, filterButton.modelData.filter)
                        }
                    }
                }
            }
        }

        // The list area: loading while nothing is listed and a server still searches, else empty,
        // else the rows under their count.
        Item {
            anchors.top: filterBar.bottom
            anchors.topMargin: 12
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom

            FluProgressRing {
                objectName: "otherSourcesLoading"
                anchors.centerIn: parent
                visible: dialog._rows.length === 0 && dialog._loading > 0
            }
            ZelvoEmpty {
                objectName: "otherSourcesEmpty"
                anchors.fill: parent
                visible: dialog._rows.length === 0 && dialog._loading === 0
            }
            ListView {
                id: list
                objectName: "otherSourceList"
                anchors.fill: parent
                visible: dialog._rows.length > 0
                clip: true
                spacing: 8
                boundsBehavior: Flickable.StopAtBounds
                model: dialog._rows
                header: Item {
                    width: list.width
                    height: 32
                    Row {
                        spacing: 8
                        anchors.verticalCenter: parent.verticalCenter
                        FluText {
                            objectName: "otherSourceCount"
                            text: S.otherSourceCount(dialog._rows.length)
                            font: FluTextStyle.BodyStrong
                        }
                        FluProgressRing {
                            width: 16
                            height: 16
                            strokeWidth: 2
                            visible: dialog._loading > 0
                        }
                    }
                }
                delegate: Rectangle {
                    id: card
                    required property otherSourceEntry modelData
                    required property int index
                    objectName: "otherSourceRow_" + index
                    width: ListView.view.width
                    height: cardColumn.implicitHeight + 20
                    radius: 6
                    color: cardMouse.containsMouse ? FluTheme.itemHoverColor : "transparent"
                    border.width: 2
                    border.color: modelData.current ? FluTheme.primaryColor : FluTheme.dividerColor
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.serverName + " " + modelData.sourceName
                    Accessible.onPressAction: dialog.choose(index)

                    Column {
                        id: cardColumn
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 10
                        spacing: 6
                        Row {
                            spacing: 8
                            width: parent.width
                            EmbyAvatar {
                                size: 32
                                iconSource: card.modelData.iconSource
                                avatarSource: card.modelData.avatarSource
                                isJellyfin: card.modelData.isJellyfin
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Column {
                                width: parent.width - 40
                                anchors.verticalCenter: parent.verticalCenter
                                FluText {
                                    width: parent.width
                                    text: card.modelData.serverName + (card.modelData.episodeCount !== "" ? " " + card.modelData.episodeCount : "")
                                    textFormat: Text.PlainText
                                    font: FluTextStyle.BodyStrong
                                    elide: Text.ElideRight
                                }
                                Row {
                                    spacing: 6
                                    width: parent.width
                                    visible: card.modelData.lastWatched !== "" || card.modelData.serverRemark !== ""
                                    FluText {
                                        id: watched
                                        visible: text !== ""
                                        text: card.modelData.lastWatched
                                        textFormat: Text.PlainText
                                        font: FluTextStyle.Caption
                                        color: FluTheme.fontSecondaryColor
                                    }
                                    Rectangle {
                                        visible: watched.visible && card.modelData.serverRemark !== ""
                                        width: 1
                                        height: 12
                                        anchors.verticalCenter: parent.verticalCenter
                                        color: FluTheme.dividerColor
                                    }
                                    FluText {
                                        width: parent.width - (watched.visible ? watched.width + 13 : 0)
                                        visible: text !== ""
                                        text: card.modelData.serverRemark
                                        textFormat: Text.PlainText
                                        font: FluTextStyle.Caption
                                        color: FluTheme.fontSecondaryColor
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                    }
                                }
                            }
                        }
                        FluText {
                            objectName: "otherSourceName_" + card.index
                            width: parent.width
                            text: card.modelData.sourceName
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                            maximumLineCount: 2
                        }
                        Flow {
                            width: parent.width
                            spacing: 6
                            Repeater {
                                model: card.modelData.tags
                                delegate: Rectangle {
                                    required property string modelData
                                    width: tagText.implicitWidth + 12
                                    height: 20
                                    radius: 4
                                    color: FluTheme.itemCheckColor
                                    FluText {
                                        id: tagText
                                        anchors.centerIn: parent
                                        text: parent.modelData
                                        textFormat: Text.PlainText
                                        font: FluTextStyle.Caption
                                    }
                                }
                            }
                        }
                    }
                    MouseArea {
                        id: cardMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: dialog.choose(card.index)
                    }
                }
            }
        }

        // The drop-down of one filter: a check box per option; every click applies at once and the
        // drop-down stays open until a click outside.
        T.Popup {
            id: flyout
            objectName: "otherSourceFilterMenu"
            property int filter: -1
            readonly property var options: { dialog._revision; return dialog.holder && filter >= 0 ? dialog.holder.filterOptions(filter) : [] }
            width: 160
            implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
            padding: 4
            // Modal without the dim, so that a click anywhere else only closes it.
            modal: true
            dim: false
            focus: true
            closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

            function openFor(button, which) {
                filter = which
                const at = button.mapToItem(content, 0, button.height + 4)
                x = at.x
                y = at.y
                open()
            }

            background: Rectangle {
                radius: 6
                color: FluTheme.dark ? Qt.rgba(45 / 255, 45 / 255, 45 / 255, 1) : Qt.rgba(249 / 255, 249 / 255, 249 / 255, 1)
                border.width: 1
                border.color: FluTheme.dark ? Qt.rgba(26 / 255, 26 / 255, 26 / 255, 1) : Qt.rgba(191 / 255, 191 / 255, 191 / 255, 1)
                FluShadow { radius: 6; elevation: 8; color: "#000000" }
            }
            contentItem: Column {
                Accessible.role: Accessible.PopupMenu
                Repeater {
                    model: flyout.options
                    delegate: Column {
                        id: option
                        required property filterOption modelData
                        required property int index
                        width: 152
                        Rectangle {
                            visible: option.index > 0
                            width: parent.width
                            height: 1
                            color: FluTheme.dividerColor
                        }
                        FluCheckBox {
                            objectName: "filterOption_" + option.index
                            width: parent.width
                            height: 28
                            leftPadding: 6
                            text: option.modelData.label
                            checked: option.modelData.checked
                            // The holder keeps the choice; the rows come back with it.
                            onClicked: dialog.holder.toggleFilterOption(flyout.filter, option.index)
                        }
                    }
                }
            }
        }
    }

    function choose(row) {
        const holder = dialog.holder
        dialog.close()
        if (holder)
            holder.chooseOtherSource(row)
    }

}
