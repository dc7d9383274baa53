import QtQuick
import QtQuick.Window
import WindowController

// The strip at the top of the player's window: the title bar, which the main window's agent moves
// (once the pointer moves with the button held, so that a double click maximises). The main
// window (Main.qml) loads it by address once the first picture is on screen.
Item {
    id: root

    // The main window and its controller, handed in by the Loader that makes the strip.
    required property Window mainWindow
    required property WindowController windowController

    objectName: "titleBarStrip"
    visible: !root.windowController.pseudoFullscreen

    // The title bar's buttons call these, handed over as they are: the QML check reads functions of
    // the file, never those written into a binding.
    function toggleTopmost() { root.windowController.toggleTopmost() }
    function minimize() { root.mainWindow.showMinimized() }
    function toggleMaximized() {
        if (root.mainWindow.visibility === Window.Maximized)
            root.mainWindow.showNormal()
        else
            root.mainWindow.showMaximized()
    }
    function close() { root.mainWindow.close() }

    ZelvoAppBar {
        anchors.fill: parent
        showClose: true
        showMinimize: true
        showMaximize: true
        showStayTop: true
        stayTopClickListener: root.toggleTopmost
        minClickListener: root.minimize
        maxClickListener: root.toggleMaximized
        closeClickListener: root.close
    }
}
