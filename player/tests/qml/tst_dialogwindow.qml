import QtQuick
import QtQuick.Window
import QtTest
import Zelvo.Fluent
import "../../qml"

Item {
    id: root
    width: 400
    height: 300

    Window {
        id: fakeMainWindow
        x: 100
        y: 50
        width: 1000
        height: 700
    }

    // The opener's side of the opening convention: a register and a flag.
    QtObject {
        id: opener
        property bool dialogOpened: false
        property QtObject register: QtObject {
            property var _to: null
            on_ToChanged: {
                if (_to) {
                    opener.dialogOpened = true
                    _to.closing.connect(function() { opener.dialogOpened = false })
                }
            }
        }
    }

    Component {
        id: contentDialogComponent
        ZelvoContentDialog { title: "Error"; message: "Init config failed!"; buttonFlags: FluContentDialogType.PositiveButton }
    }

    TestCase {
        name: "DialogWindow"
        when: windowShown

        function initTestCase() {
            FluRouter.routes = {
                "/test": Qt.resolvedUrl("data/TestDialog.qml"),
                "/footer": Qt.resolvedUrl("data/TestDialogWithFooter.qml"),
            }
        }
        function cleanup() {
            const all = FluRouter.windows.slice()
            for (let i = 0; i < all.length; ++i)
                all[i].close()
            tryCompare(FluRouter.windows, "length", 0)
            opener.register._to = null
        }

        function open(route) {
            return FluRouter.navigate(route, { "mainWindow": fakeMainWindow, "player": null }, opener.register)
        }

        function test_frameAndPlacement() {
            const dialog = open("/test")
            verify(dialog)
            compare(dialog.x, 100 + (1000 - 320) / 2)
            compare(dialog.y, 50 + (700 - 240) / 2)
            compare(dialog.minimumWidth, dialog.maximumWidth)
            compare(dialog.minimumHeight, dialog.maximumHeight)
            verify(dialog.flags & Qt.FramelessWindowHint)
            compare(dialog.modality, Qt.ApplicationModal)
            compare(dialog.transientParent, fakeMainWindow)
            compare(dialog.launchMode, FluWindowType.SingleTask)
            compare(findChild(dialog.contentItem, "moveArea").height, 64)
        }

        function test_defaultSize() {
            const dialog = open("/footer")
            compare(dialog.width, 500)
            compare(dialog.height, 400)
        }

        // Without footer items there is no footer band and the body reaches the bottom edge.
        function test_footer_data() {
            return [ { tag: "no footer items", route: "/test", footer: false },
                     { tag: "two buttons", route: "/footer", footer: true } ]
        }
        function test_footer(data) {
            const dialog = open(data.route)
            const footer = findChild(dialog.contentItem, "footer")
            compare(footer.visible, data.footer)
            let body = null
            tryVerify(function() {
                body = findChild(dialog.contentItem, "dialogBody")
                return body !== null && body.height > 0
            })
            const bottom = body.mapToItem(dialog.contentItem, 0, body.height).y
            if (data.footer) {
                compare(footer.height, 60)
                fuzzyCompare(bottom, dialog.height - 60, 1)
                const confirm = findChild(footer, "confirmButton")
                const cancel = findChild(footer, "cancelButton")
                fuzzyCompare(confirm.mapToItem(footer, confirm.width, 0).x, footer.width - 20, 1)
                fuzzyCompare(confirm.mapToItem(footer, 0, 0).x - cancel.mapToItem(footer, cancel.width, 0).x, 10, 1)
            } else {
                fuzzyCompare(bottom, dialog.height, 1)
            }
        }

        // The opener's flag is set while the window exists and cleared when it closes; opening again
        // sets it again with a new window.
        function test_openerFlag() {
            const first = open("/test")
            compare(opener.register._to, first)
            verify(opener.dialogOpened)
            first.close()
            compare(opener.dialogOpened, false)
            tryCompare(FluRouter.windows, "length", 0)
            opener.register._to = null
            const second = open("/test")
            verify(opener.dialogOpened)
            compare(second.initArgument !== undefined, true)
        }

        function test_contentDialogDefaults() {
            const dialog = createTemporaryObject(contentDialogComponent, root)
            compare(dialog.neutralText, "Close")
            compare(dialog.negativeText, "Cancel")
            compare(dialog.positiveText, "OK")
            compare(dialog.width, 400)
        }
    }
}
