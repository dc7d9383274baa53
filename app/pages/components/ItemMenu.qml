import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The right-click menu of an item tile: its entries (the `menuEntries` of CoverTiles' values, read
// from the item's user data when the tile was built) top to bottom:
//   playedMenu2        Mark Played (outlined check) / Mark Unplayed (filled check)
//   favoriteMenu2      Add to Favorites (outlined heart) / Remove from Favorites (filled red heart)
//   deleteResumeMenu2  Remove from Continue Watching (outlined minus in a circle)
// Choosing one starts the shared item action on the server and closes the menu; the tile itself
// changes only when the item holder announces the confirmed change.
FluMenu {
    id: menu

    property var entries: []
    property var item
    property var serverId
    // A menu made for one right-click goes away once closed.
    property bool destroyOnClose: true
    property bool _destroying: false

    onClosed: {
        if (destroyOnClose && !_destroying) {
            _destroying = true
            menu.destroy()
        }
    }

    Instantiator {
        model: menu.entries
        delegate: FluMenuItem {
            required property coverMenuEntry modelData
            objectName: "menuEntry_" + modelData.textKey
            text: S[modelData.textKey]
            iconSource: modelData.icon
            iconFilled: modelData.filled
            iconColor: modelData.critical ? "#E81123" : FluTheme.fontPrimaryColor
            Accessible.name: text
            onTriggered: CoverTiles.runMenuEntry(menu.serverId, menu.item, modelData.entry) // qmllint disable type
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
