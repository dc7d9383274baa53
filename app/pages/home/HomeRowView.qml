import QtQuick
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// One row of the home page: its title (18 px, bold) over a horizontal row of tiles. Continue
// watching and next up show episode tiles; the library row and the latest rows item tiles. The
// whole title line of a latest row opens the library. The keyboard: the title line of a latest row
// and the tiles are one Tab stop each (Down goes from the title to the tiles); the row given the
// focus by the page (Up and Down between rows) hands it to its tiles.
FocusScope {
    id: row
    objectName: "homeRow_" + rowKey

    required property HomePageHolder holder
    required property int index
    required property string rowKey
    required property string kind
    required property string title
    required property string libraryId
    required property real tileWidth
    required property real aspectRatio
    required property bool thumbFirst
    required property int titleLines
    required property bool yearLine
    required property bool showRemoveFromResume
    required property string titleRoute
    required property var items

    readonly property string shownTitle: kind === "resume" ? S.continueWatching
                                       : kind === "nextUp" ? S.nextUp
                                       : kind === "library" ? S.library : title

    height: titleLine.height + tiles.height + 8

    // The row that has the focus is the page's current row, from which Up and Down go on.
    onActiveFocusChanged: {
        if (!activeFocus)
            return
        if (ListView.view)
            ListView.view.currentIndex = index
        if (Window.activeFocusItem === row)
            focusTiles()
    }
    // Gives the tiles the focus (false while the row has none).
    function focusTiles() {
        const view = tiles.item ? tiles.item.view : null // qmllint disable type
        if (!view || view.count === 0)
            return false
        view.forceActiveFocus(Qt.TabFocusReason)
        return true
    }

    Item {
        id: titleLine
        objectName: "homeRowTitle_" + row.rowKey
        width: row.width
        height: 44
        activeFocusOnTab: row.titleRoute !== ""
        Accessible.role: row.titleRoute !== "" ? Accessible.Link : Accessible.Heading
        Accessible.name: row.shownTitle
        Keys.onReturnPressed: row._openTitle()
        Keys.onEnterPressed: row._openTitle()
        Keys.onSpacePressed: row._openTitle()
        Keys.onDownPressed: (event) => { event.accepted = row.focusTiles() }

        Rectangle {
            anchors.fill: parent
            color: titleMouse.containsMouse && row.titleRoute !== "" ? FluTheme.itemHoverColor : "transparent"
        }
        Item {
            anchors.fill: parent
            anchors.margins: 2
            FluFocusRectangle { visible: titleLine.activeFocus }
        }
        Row {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            FluText {
                anchors.verticalCenter: parent.verticalCenter
                text: row.shownTitle
                font.pixelSize: 18
                font.bold: true
            }
            FluIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.titleRoute !== ""
                iconSource: 0xE5C8
                iconSize: 16
                iconColor: FluTheme.fontPrimaryColor
            }
        }
        MouseArea {
            id: titleMouse
            anchors.fill: parent
            enabled: row.titleRoute !== ""
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: row._openTitle()
        }
    }

    function _openTitle() {
        if (row.titleRoute !== "")
            holder.openLibrary(row.libraryId)
    }

    // Tiles: the shared rows, 16 apart with 16 of inset at both ends; their widths are given before
    // the cover scale, which the rows apply.
    Loader {
        id: tiles
        anchors.top: titleLine.bottom
        width: row.width
        readonly property real baseWidth: row.tileWidth / Math.max(0.01, CoverTiles.coverScale)
        sourceComponent: row.kind === "resume" || row.kind === "nextUp" ? episodeRow : itemRow
    }
    Component {
        id: episodeRow
        EpisodeCoverList {
            objectName: "homeRowTiles_" + row.rowKey
            width: row.width
            items: row.items
            itemWidth: tiles.baseWidth
            imagePriority: row.thumbFirst ? ["thumb", "backdrop", "primary"] : ["primary", "backdrop", "thumb"]
            showRemoveFromResume: row.showRemoveFromResume
            serverId: row.holder.serverId
            accessibleName: row.shownTitle
        }
    }
    Component {
        id: itemRow
        ItemCoverList {
            objectName: "homeRowTiles_" + row.rowKey
            width: row.width
            items: row.items
            itemWidth: tiles.baseWidth
            aspectRatio: row.aspectRatio
            maxLines: row.titleLines
            showYear: row.yearLine
            serverId: row.holder.serverId
            accessibleName: row.shownTitle
        }
    }
}
