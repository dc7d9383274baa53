pragma ComponentBehavior: Bound
import QtQuick
import Zelvo.Fluent
import ZelvoApp

// A line of links made of an item's name-id pairs, in order: each name its own link (body style,
// secondary colour, underlined), the separator between them in the text colour. A click opens the
// filtered list of that genre, studio or tag ("/view/filter", no parent library). Empty without pairs.
Flow {
    id: line

    property var item
    property var serverId: Router.shellServer ? Router.shellServer.serverId : undefined
    // "genre", "studio" or "tag", and the blockValues list it reads.
    property string kind: "genre"
    property string separator: ", "

    readonly property var pairs: {
        const values = ItemBlocks.blockValues(line.item)
        const list = line.kind === "genre" ? values.genres : line.kind === "studio" ? values.studios : values.tags
        return list ? list : []
    }

    Repeater {
        model: line.pairs
        delegate: Row {
            id: pair
            required property nameIdEntry modelData
            required property int index
            ItemLinkText {
                objectName: line.kind + "Link_" + pair.index
                text: pair.modelData.name
                color: FluTheme.fontSecondaryColor
                onActivated: ItemBlocks.openLink(line.serverId, line.kind, pair.modelData)
            }
            FluText {
                visible: pair.index < line.pairs.length - 1
                text: line.separator
                textFormat: Text.PlainText
            }
        }
    }
}
