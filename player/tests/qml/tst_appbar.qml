import QtQuick
import QtQuick.Window
import QtTest
import Zelvo.Fluent
import "../../qml"

Item {
    id: root
    width: 600
    height: 100

    // Stands in for the player's main window: what the bar reads and what it calls.
    QtObject {
        id: mainWindow
        property bool topmost: false
        property int visibility: Window.Windowed
        property int width: 800
        property int height: 600
        property int minimumWidth: 0
        property int maximumWidth: 16777215
        property int minimumHeight: 0
        property int maximumHeight: 16777215
        property var appTitleBar: null
        property int registrations: 0
        function registerTitleBar() { registrations += 1 }
    }

    property var calls: []

    Component {
        id: barComponent
        ZelvoAppBar {
            width: root.width
            stayTopClickListener: function() { root.calls.push("stayTop") }
            minClickListener: function() { root.calls.push("min") }
            maxClickListener: function() { root.calls.push("max") }
            closeClickListener: function() { root.calls.push("close") }
        }
    }

    TestCase {
        name: "ZelvoAppBar"
        when: windowShown

        function init() {
            FluTheme.darkMode = FluThemeType.Dark
            mainWindow.topmost = false
            mainWindow.visibility = Window.Windowed
            mainWindow.minimumWidth = 0
            mainWindow.maximumWidth = 16777215
            mainWindow.appTitleBar = null
            mainWindow.registrations = 0
            root.calls = []
        }

        function test_registersWithMainWindow() {
            const bar = createTemporaryObject(barComponent, root)
            compare(mainWindow.appTitleBar, bar)
            compare(mainWindow.registrations, 1)
            compare(bar.height, 30)
            bar.visible = false
            compare(bar.height, 0)
        }

        function test_stayOnTop() {
            const bar = createTemporaryObject(barComponent, root)
            const pin = bar.buttonStayTop
            compare(pin.text, "Sticky on Top")
            compare(pin.iconColor, bar.textColor)
            mainWindow.topmost = true
            compare(pin.text, "Sticky on Top cancelled")
            compare(pin.iconColor, FluTheme.primaryColor)
        }

        function test_restoreState_data() {
            return [ { tag: "windowed", visibility: Window.Windowed, icon: FluentIcons.ChromeMaximize, text: "Maximize" },
                     { tag: "maximised", visibility: Window.Maximized, icon: FluentIcons.ChromeRestore, text: "Restore" },
                     { tag: "full screen", visibility: Window.FullScreen, icon: FluentIcons.ChromeRestore, text: "Restore" } ]
        }
        function test_restoreState(data) {
            mainWindow.visibility = data.visibility
            const bar = createTemporaryObject(barComponent, root)
            compare(bar.buttonMaximize.iconSource, data.icon)
            compare(bar.buttonMaximize.text, data.text)
        }

        // A window of fixed size has no maximise button.
        function test_fixedSizeHidesMaximize() {
            const bar = createTemporaryObject(barComponent, root)
            verify(bar.buttonMaximize.visible)
            mainWindow.minimumWidth = 800
            mainWindow.maximumWidth = 800
            mainWindow.minimumHeight = 600
            mainWindow.maximumHeight = 600
            compare(bar.buttonMaximize.visible, false)
            mainWindow.minimumHeight = 0
            mainWindow.maximumHeight = 16777215
        }

        // The close button turns red with a white icon under the pointer, 80 % red while pressed.
        function test_closeColors() {
            const bar = createTemporaryObject(barComponent, root)
            const close = bar.buttonClose
            compare(close.color, Qt.color("transparent"))
            mouseMove(close, 20, 15)
            tryCompare(close, "hovered", true)
            compare(close.color, Qt.rgba(251 / 255, 115 / 255, 115 / 255, 1))
            compare(close.iconColor, Qt.color("#FFFFFF"))
            mousePress(close, 20, 15)
            compare(close.color, Qt.rgba(251 / 255, 115 / 255, 115 / 255, 0.8))
            mouseRelease(close, 20, 15)
        }

        // Each button calls the listener the main window gave it, and nothing else.
        function test_listeners() {
            const bar = createTemporaryObject(barComponent, root)
            for (const button of [bar.buttonStayTop, bar.buttonMinimize, bar.buttonMaximize, bar.buttonClose])
                compare(button.width, 40)
            mouseClick(bar.buttonStayTop)
            mouseClick(bar.buttonMinimize)
            mouseClick(bar.buttonMaximize)
            mouseClick(bar.buttonClose)
            compare(root.calls, ["stayTop", "min", "max", "close"])
            compare(bar.buttonClose.mapToItem(bar, bar.buttonClose.width, 0).x, bar.width)
        }
    }
}
