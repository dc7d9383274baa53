pragma Singleton
import QtQuick

QtObject {
    // The colour with its alpha replaced.
    function withOpacity(color, opacity) {
        const c = Qt.color(color)
        return Qt.rgba(c.r, c.g, c.b, opacity)
    }

    function isMacos() { return Qt.platform.os === "osx" }
    function isWin() { return Qt.platform.os === "windows" }
    function isLinux() { return Qt.platform.os === "linux" }
}
