import QtQuick
import Zelvo.Fluent
import ZelvoApp

// "Links" of the page item (its external addresses as link buttons); hidden, heading included,
// without any.
DetailSection {
    id: section

    property var item: null

    objectName: "externalUrlsSection"
    title: S.externalUrls
    shown: links.links.length > 0

    ItemExternalUrls {
        id: links
        width: section.width
        height: implicitHeight
        item: section.item
    }
}
