pragma Singleton
import QtQuick

QtObject {
    // The colour with its alpha replaced.
    function withOpacity(color, opacity) {
        const c = Qt.color(color)
        return Qt.rgba(c.r, c.g, c.b, opacity)
    }

    // Moves a menu's keyboard focus to its next entry (`forward`) or the one before, over the
    // entries a user can choose (shown, enabled, taking the focus); past the last entry to the
    // first and back. With no entry current, Down goes to the first and Up to the last: a menu
    // that opens above its button is entered from below. True when an entry took the focus.
    function stepMenu(menu, forward) {
        const count = menu ? menu.count : 0
        let at = menu ? menu.currentIndex : -1
        for (let tried = 0; tried < count; ++tried) {
            at = at < 0 || at >= count ? (forward ? 0 : count - 1) : (at + (forward ? 1 : count - 1)) % count
            const entry = menu.itemAt(at)
            if (entry && entry.visible && entry.enabled && entry.activeFocusOnTab && entry.height > 0) {
                entry.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                return true
            }
        }
        return false
    }

    function isMacos() { return Qt.platform.os === "osx" }
    function isWin() { return Qt.platform.os === "windows" }
    function isLinux() { return Qt.platform.os === "linux" }
}
