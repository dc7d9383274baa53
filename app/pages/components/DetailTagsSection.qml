import QtQuick
import Zelvo.Fluent
import ZelvoApp

// "Tags" of the page item as links to the filtered list, 16 in from the sides; hidden, heading
// included, without tags.
DetailSection {
    id: section

    property var item: null
    property var serverId: Router.shellServer ? Router.shellServer.serverId : undefined

    objectName: "tagsSection"
    title: S.tags
    shown: tags.pairs.length > 0

    ItemTags {
        id: tags
        x: 16
        width: section.width - 32
        item: section.item
        serverId: section.serverId
    }
}
