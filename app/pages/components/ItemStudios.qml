import QtQuick

// The item's studios as links to their filtered lists, separated by ", ".
ItemLinkLine {
    objectName: "itemStudios"
    kind: "studio"
    separator: ", "
}
