import QtQuick
import Zelvo.Fluent

// A top-level window in the theme's colours. Unless the program uses the system's title bar it is
// frameless and draws `appBar` (a FluAppBar by default) across its top; set `appBar` to null for none.
// FluRouter creates these windows with `argument`; `closeListener` decides what a close does.
Window {
    id: window

    default property alias content: container.data
    property var argument: ({})
    property string _route: ""
    property int launchMode: FluWindowType.Standard
    property bool fixSize: false
    property bool showDark: false
    property bool showStayTop: false
    property bool showMinimize: true
    property bool showMaximize: true
    property bool showClose: true
    property bool fitsAppBarWindows: false
    property Component appBar: Component {
        FluAppBar {
            title: window.title
            showDark: window.showDark
            showStayTop: window.showStayTop
            showMinimize: window.showMinimize
            showMaximize: window.showMaximize
            showClose: window.showClose
        }
    }
    property color backgroundColor: active ? FluTheme.windowActiveBackgroundColor : FluTheme.windowBackgroundColor
    // Called with the close event; the default lets the window close and destroys it afterwards.
    // A listener of its own that lets the window close should end with deleteWindow() too.
    property var closeListener: function(event) {
        event.accepted = true
        window.deleteWindow()
    }
    property alias infoBar: infoBar

    signal initArgument(var argument)

    color: backgroundColor
    flags: FluApp.useSystemAppBar ? Qt.Window : (Qt.Window | Qt.FramelessWindowHint)
    minimumWidth: fixSize ? width : 0
    maximumWidth: fixSize ? width : 16777215
    minimumHeight: fixSize ? height : 0
    maximumHeight: fixSize ? height : 16777215

    onClosing: (event) => window.closeListener(event)

    // Destroys the window on the next pass of the event loop, after the close has been handled.
    function deleteWindow() {
        FluRouter.removeWindow(window)
        window.destroy()
    }
    function showSuccess(text, duration, moremsg) { infoBar.showSuccess(text, duration, moremsg) }
    function showInfo(text, duration, moremsg) { infoBar.showInfo(text, duration, moremsg) }
    function showWarning(text, duration, moremsg) { infoBar.showWarning(text, duration, moremsg) }
    function showError(text, duration, moremsg) { infoBar.showError(text, duration, moremsg) }

    Loader {
        id: appBarLoader
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        z: 65535
        sourceComponent: FluApp.useSystemAppBar ? null : window.appBar
        height: item ? item.height : 0 // qmllint disable type
    }
    Item {
        id: container
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.top: window.fitsAppBarWindows ? parent.top : appBarLoader.bottom
    }
    FluInfoBar {
        id: infoBar
        anchors.fill: parent
        z: 65536
    }

    Component.onCompleted: window.initArgument(window.argument)
    Component.onDestruction: FluRouter.removeWindow(window)
}
