import QtQuick

// Gives the keyboard focus back to the item that had it when `popup` opened, once the popup has
// closed, unless something else has taken the focus meanwhile: a menu or dialog opened and closed
// from the keyboard leaves the user where they were, not on the window.
QtObject {
    id: keeper

    property QtObject popup: null
    property Item _before: null

    function _opening() {
        const at = keeper.popup ? keeper.popup.parent : null // qmllint disable type
        keeper._before = at ? at.Window.activeFocusItem : null
    }
    function _closed() {
        const before = keeper._before
        keeper._before = null
        if (!before || !before.visible || !before.enabled)
            return
        const now = before.Window.activeFocusItem
        if (now === null || now === before.Window.contentItem)
            before.forceActiveFocus(Qt.PopupFocusReason)
    }

    readonly property Connections _popupSignals: Connections {
        target: keeper.popup
        function onAboutToShow() { keeper._opening() }
        function onClosed() { keeper._closed() }
    }
}
