import QtQuick
import QtQuick.Window
import Zelvo.Fluent

// Part of the controls that the main window (Main.qml) makes by address through Loaders: it reads
// the window's `player` and `mainWindow` through the Loaders' scope, which no type describes, so
// names of that scope are not checked.
// qmllint disable unqualified

// Title bar of the player's frameless main window: stay on top, minimise, maximise or restore, and
// close at its right end. It reflects the main window's state and calls the listeners the main window
// gives it; it does nothing on its own. Once created it registers itself with the main window, which
// hands it and its three system buttons to the window agent.
FluAppBar {
    id: control

    // The player's main window, reached through the creating scope; none in isolation.
    readonly property var _mainWindow: typeof mainWindow !== "undefined" ? mainWindow : null

    window: _mainWindow
    minimizeText: qsTr("Minimize")
    restoreText: qsTr("Restore")
    maximizeText: qsTr("Maximize")
    closeText: qsTr("Close")
    stayTopText: qsTr("Sticky on Top")
    stayTopCancelText: qsTr("Sticky on Top cancelled")
    darkText: qsTr("Dark")
    lightText: qsTr("Light")
    showStayTop: true
    showMinimize: true
    showMaximize: true
    showClose: true
    // Moving is the main window's business (a handler behind the bar); the bar has no double click.
    dragEnabled: false
    stayTop: _mainWindow ? _mainWindow.topmost === true : false
    isRestore: _mainWindow ? (_mainWindow.visibility === Window.Maximized || _mainWindow.visibility === Window.FullScreen) : false
    resizable: _mainWindow ? !(_mainWindow.width === _mainWindow.minimumWidth && _mainWindow.width === _mainWindow.maximumWidth
                               && _mainWindow.height === _mainWindow.minimumHeight && _mainWindow.height === _mainWindow.maximumHeight)
                           : false
    stayTopClickListener: function() {}
    minClickListener: function() {}
    maxClickListener: function() {}
    closeClickListener: function() {}

    Component.onCompleted: {
        if (_mainWindow) {
            _mainWindow.appTitleBar = control
            if (typeof _mainWindow.registerTitleBar === "function")
                _mainWindow.registerTitleBar()
        }
    }
}
