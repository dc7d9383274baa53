import QtQuick

// The item's tags as links to their filtered lists, separated by ", ".
ItemLinkLine {
    objectName: "itemTags"
    kind: "tag"
    separator: ", "
}
