import QtQuick
import QtQuick.Window
import WindowContainer

// Part of the controls that the main window (Main.qml) makes by address through Loaders: it reads
// the window's `player` and `mainWindow` through the Loaders' scope, which no type describes, so
// names of that scope are not checked.
// qmllint disable unqualified

// The strip at the top of the player's window: the title bar, and behind it a handler that moves
// the main window. It calls the main window and its window controller through the creating scope
// (Main.qml), which loads it by address once the first picture is on screen.
Item {
    objectName: "titleBarStrip"
    visible: !windowController.pseudoFullscreen

    // Moves the main window, also from the controls' window that floats over it (libmpv's own
    // output).
    MouseArea {
        anchors.fill: parent
        onPressed: WindowContainer.startSystemMove()
    }

    ZelvoAppBar {
        anchors.fill: parent
        showClose: true
        showMinimize: true
        showMaximize: true
        showStayTop: true
        stayTopClickListener: function() { windowController.toggleTopmost() }
        minClickListener: function() { mainWindow.showMinimized() }
        maxClickListener: function() {
            if (mainWindow.visibility === Window.Maximized)
                mainWindow.showNormal()
            else
                mainWindow.showMaximized()
        }
        closeClickListener: function() { mainWindow.close() }
    }
}
