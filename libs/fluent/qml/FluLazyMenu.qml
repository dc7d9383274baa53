import QtQuick
import QtQuick.Templates as T

// A control's menu made the first time it is opened, then kept: a control that is never opened
// never pays for the menu's entries nor for the fonts their texts need. `component` makes the menu
// as a child of `host` (where a test finds it by its object name); a later opening shows the same
// menu, whose bindings kept its entries and marks up to date.
QtObject {
    id: lazy

    required property Component component
    required property Item host
    // Null until the first opening.
    property T.Menu menu: null
    readonly property bool opened: lazy.menu !== null && lazy.menu.opened

    // The menu, made now when it is not there yet.
    function made() {
        if (!lazy.menu)
            lazy.menu = lazy.component.createObject(lazy.host, { parent: lazy.host })
        return lazy.menu
    }
    function open() {
        lazy.made().open()
    }
}
