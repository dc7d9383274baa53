import QtQuick
import Zelvo.Fluent
import ZelvoApp

// "Studios" of the page item as links to the filtered list, 16 in from the sides; hidden, heading
// included, without studios.
DetailSection {
    id: section

    property var item: null
    property var serverId: Router.shellServer ? Router.shellServer.serverId : undefined

    objectName: "studiosSection"
    title: S.studios
    shown: studios.pairs.length > 0

    ItemStudios {
        id: studios
        x: 16
        width: section.width - 32
        item: section.item
        serverId: section.serverId
    }
}
