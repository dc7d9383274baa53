pragma Singleton
import QtQuick

// Opens windows by route name. `routes` maps a route ("/settings") to the address of a QML file whose
// root is a FluWindow. `navigate` creates that window with an argument object, shows it and hands it to
// the caller's register object (its property `_to`).
QtObject {
    id: router

    property var routes: ({})
    property var windows: []

    function _windowOf(route) {
        for (let i = 0; i < windows.length; ++i) {
            if (windows[i] && windows[i]._route === route)
                return windows[i]
        }
        return null
    }

    function addWindow(window) {
        if (window && windows.indexOf(window) < 0)
            windows = windows.concat([window])
    }

    function removeWindow(window) {
        const i = windows.indexOf(window)
        if (i >= 0) {
            const copy = windows.slice()
            copy.splice(i, 1)
            windows = copy
        }
    }

    function navigate(route, argument, windowRegister) {
        if (argument === undefined || argument === null)
            argument = {}
        const url = routes[route]
        if (!url) {
            console.warn("FluRouter: no route", route)
            return null
        }
        const open = _windowOf(route)
        if (open) {
            if (open.launchMode === 1 /* FluWindowType.SingleTask */) {
                open.argument = argument
                open.initArgument(argument)
                open.show()
                open.raise()
                open.requestActivate()
                if (windowRegister)
                    windowRegister._to = open
                return open
            }
            if (open.launchMode === 2 /* FluWindowType.SingleInstance */) {
                removeWindow(open)
                open.close()
                open.destroy()
            }
        }
        const component = Qt.createComponent(url)
        if (component.status !== Component.Ready) {
            console.warn("FluRouter: cannot load", url, component.errorString())
            return null
        }
        const window = component.createObject(null, { "argument": argument, "_route": route })
        if (!window) {
            console.warn("FluRouter: cannot create", url)
            return null
        }
        addWindow(window)
        if (windowRegister)
            windowRegister._to = window
        window.show()
        window.requestActivate()
        return window
    }

    // Closes every window the router opened, then ends the program with `code`.
    function exit(code) {
        const all = windows.slice()
        for (let i = 0; i < all.length; ++i)
            all[i].close()
        Qt.exit(code === undefined ? 0 : code)
    }
}
