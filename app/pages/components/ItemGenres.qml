import QtQuick

// The item's genres as links to their filtered lists, separated by " / ".
ItemLinkLine {
    objectName: "itemGenres"
    kind: "genre"
    separator: " / "
}
