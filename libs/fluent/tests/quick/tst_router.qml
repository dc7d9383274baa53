import QtQuick
import QtTest
import Zelvo.Fluent

Item {
    id: root

    QtObject { id: register; property var _to: null }

    TestCase {
        name: "FluRouter"

        function initTestCase() {
            FluRouter.routes = {
                "/single": Qt.resolvedUrl("data/RouteWindow.qml"),
                "/standard": Qt.resolvedUrl("data/StandardWindow.qml"),
                "/broken": Qt.resolvedUrl("data/DoesNotExist.qml"),
            }
        }

        function cleanup() {
            const all = FluRouter.windows.slice()
            for (let i = 0; i < all.length; ++i)
                all[i].close()
            tryCompare(FluRouter.windows, "length", 0)
            register._to = null
        }

        // navigate creates the window with the argument, shows it and hands it to the register.
        function test_navigateHandsWindowToRegister() {
            const argument = { "mainWindow": null, "player": "p" }
            const window = FluRouter.navigate("/single", argument, register)
            verify(window)
            compare(register._to, window)
            compare(window.argument.player, "p")
            compare(window.initCount, 1)
            compare(window.visible, true)
            compare(FluRouter.windows.length, 1)
            // The window's children go into its content area, below its title bar.
            const body = findChild(window, "body")
            verify(body)
            verify(body.parent !== window.contentItem)
            tryVerify(function() { return body.height > 0 && body.mapToItem(null, 0, 0).y >= 30 })
        }

        // A single-task route raises its open window with the new argument instead of opening another.
        function test_singleTaskReusesWindow() {
            const first = FluRouter.navigate("/single", { "n": 1 }, register)
            register._to = null
            const second = FluRouter.navigate("/single", { "n": 2 }, register)
            compare(second, first)
            compare(register._to, first)
            compare(first.lastArgument.n, 2)
            compare(FluRouter.windows.length, 1)
        }

        function test_standardOpensAnother() {
            const a = FluRouter.navigate("/standard")
            const b = FluRouter.navigate("/standard")
            verify(a !== b)
            compare(FluRouter.windows.length, 2)
        }

        // Closing destroys the window and forgets it, so the next navigation creates a new one.
        function test_closeForgetsWindow() {
            const window = FluRouter.navigate("/single", {}, register)
            window.close()
            tryCompare(FluRouter.windows, "length", 0)
            const again = FluRouter.navigate("/single", {}, register)
            verify(again)
            compare(again.initCount, 1)
        }

        function test_unknownAndBrokenRoutes_data() {
            return [ { tag: "unknown route", route: "/nowhere", warning: /no route/ },
                     { tag: "file that does not load", route: "/broken", warning: /cannot load/ } ]
        }
        function test_unknownAndBrokenRoutes(data) {
            ignoreWarning(data.warning)
            compare(FluRouter.navigate(data.route, {}, register), null)
            compare(register._to, null)
            compare(FluRouter.windows.length, 0)
        }
    }
}
