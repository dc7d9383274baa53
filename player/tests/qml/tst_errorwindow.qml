import QtQuick
import QtQuick.Window
import QtTest
import Zelvo.Fluent
import "../../qml"

// The main window's error window: a window sized to the dialog it holds, the dialog opened as soon as
// it exists, only the positive button.
Item {
    id: root

    Component {
        id: errorWindowComponent
        Window {
            id: errorWindow
            property alias dialog: dialog
            property int quits: 0
            flags: Qt.Window | Qt.FramelessWindowHint
            color: "transparent"
            width: dialog.implicitWidth
            height: dialog.implicitHeight
            visible: true
            ZelvoContentDialog {
                id: dialog
                title: "Error"
                message: "Init config failed!"
                buttonFlags: FluContentDialogType.PositiveButton
                positiveText: "OK"
                onPositiveClicked: errorWindow.quits += 1
                Component.onCompleted: open()
            }
        }
    }

    TestCase {
        name: "ErrorWindow"

        function test_errorWindow() {
            FluTheme.animationEnabled = false
            const window = createTemporaryObject(errorWindowComponent, root)
            tryCompare(window.dialog, "opened", true)
            compare(window.width, 400)
            verify(window.height >= 60 + 100)
            const ok = findChild(window.dialog.contentItem, "positiveButton")
            verify(ok.visible)
            compare(findChild(window.dialog.contentItem, "negativeButton").visible, false)
            mouseClick(ok)
            compare(window.quits, 1)
        }
    }
}
