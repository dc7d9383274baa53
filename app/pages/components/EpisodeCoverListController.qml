import QtQuick

// Brings a tile of the EpisodeCoverList it is given to (`controller: ...` on the list) to the middle
// of the row. Does nothing before a list is attached.
QtObject {
    id: controller
    // Set by the list when it is created.
    property Item list: null

    function jumpToIndex(index) {
        if (list)
            list.jumpToIndex(index) // qmllint disable type
    }
}
