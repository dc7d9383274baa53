import QtQuick
import QtTest
import Zelvo.Fluent
import "../../qml"

Item {
    id: root
    width: 400
    height: 300

    Component {
        id: menuComponent
        ZelvoMenu {
            id: menu
            width: 200
            property alias first: first
            property alias second: second
            property alias third: third
            ZelvoMenuItem { id: first; text: "First" }
            ZelvoMenuItem { id: second; text: "Second" }
            ZelvoMenuItem { id: third; text: "Third" }
        }
    }
    Component {
        id: longMenuComponent
        ZelvoMenu {
            width: 200
            Instantiator {
                model: 30
                ZelvoMenuItem { text: "Entry " + index }
            }
        }
    }

    Component {
        id: subMenuComponent
        ZelvoMenu {
            width: 200
            property alias sub: sub
            ZelvoMenuItem { text: "Statistics" }
            ZelvoMenu {
                id: sub
                title: "Scaling Mode"
                width: 160
                ZelvoMenuItem { text: "Fit Screen"; selected: true }
                ZelvoMenuItem { text: "Stretch" }
            }
        }
    }

    // A menu as the control row's are built: a heading, entries from an Instantiator, a separator
    // and a fixed entry, and a sub-menu whose entries come from two Instantiators around a separator.
    Component {
        id: declaredOrderComponent
        Item {
            id: holder
            property alias menu: menu
            property alias sub: sub
            property var tracks: ["Off", "English", "Japanese"]
            ZelvoMenu {
                id: menu
                width: 200
                ZelvoMenuItem { text: "Heading" }
                Instantiator {
                    model: holder.tracks
                    ZelvoMenuItem { required property var modelData; text: modelData }
                }
                ZelvoMenuSeparator { objectName: "separator" }
                ZelvoMenuItem { text: "Add" }
                ZelvoMenu {
                    id: sub
                    title: "Modes"
                    width: 160
                    Instantiator {
                        model: ["Off", "A (HQ)", "B (HQ)"]
                        ZelvoMenuItem { required property var modelData; text: modelData }
                    }
                    ZelvoMenuSeparator { objectName: "separator" }
                    Instantiator {
                        model: ["A (Fast)", "B (Fast)"]
                        ZelvoMenuItem { required property var modelData; text: modelData }
                    }
                }
            }
        }
    }
    // The program makes its controls in the background; tests make them either way.
    Loader { id: loader }

    TestCase {
        name: "ZelvoMenu"
        when: windowShown

        function init() { FluTheme.animationEnabled = true; FluTheme.darkMode = FluThemeType.Dark }

        function openMenu(component) {
            const menu = createTemporaryObject(component || menuComponent, root)
            menu.open()
            tryCompare(menu, "opened", true)
            return menu
        }

        function test_defaults() {
            const menu = createTemporaryObject(menuComponent, root)
            compare(menu.margins, 0)
            compare(menu.overlap, 1)
            compare(menu.topPadding, 2)
            compare(menu.bottomPadding, 2)
            compare(menu.background.radius, 10)
        }

        // A hidden entry takes no room; showing it again restores its height.
        function test_hiddenEntry() {
            const menu = openMenu()
            const third = menu.third
            const y = third.y
            const height = menu.second.height
            verify(height > 0)
            menu.second.visible = false
            compare(menu.second.height, 0)
            tryCompare(third, "y", y - height)
            menu.second.visible = true
            compare(menu.second.height, height)
            tryCompare(third, "y", y)
        }

        function highlight(item) { return findChild(item.background, "highlight") }
        function bar(item) { return findChild(item.background, "selectionBar") }

        function test_entryStates_data() {
            return [
                { tag: "normal, hovered", enabled: true, selected: false, interactive: true, hover: true, lit: true, bar: false },
                { tag: "normal, not hovered", enabled: true, selected: false, interactive: true, hover: false, lit: false, bar: false },
                { tag: "disabled, hovered", enabled: false, selected: false, interactive: true, hover: true, lit: false, bar: false },
                { tag: "selected, not hovered", enabled: true, selected: true, interactive: true, hover: false, lit: true, bar: true },
                { tag: "information row, hovered", enabled: true, selected: false, interactive: false, hover: true, lit: false, bar: false },
                { tag: "information row, selected", enabled: true, selected: true, interactive: false, hover: false, lit: true, bar: true },
            ]
        }
        function test_entryStates(data) {
            const menu = openMenu()
            const item = menu.first
            item.enabled = data.enabled
            item.selected = data.selected
            item.interactive = data.interactive
            if (data.hover)
                mouseMove(item, item.width / 2, item.height / 2)
            else
                mouseMove(root, root.width - 2, root.height - 2)
            if (data.hover && data.enabled)
                tryCompare(item, "hovered", true)
            compare(highlight(item).color, data.lit ? FluTheme.itemHoverColor : FluTheme.itemNormalColor)
            compare(bar(item).visible, data.bar)
            compare(item.opacity, data.enabled ? 1 : 0.5)
        }

        // The fade runs only while both the global switch and the menu's own are on.
        function test_fade_data() {
            return [ { tag: "both on", global: true, own: true, fades: true },
                     { tag: "global switch off", global: false, own: true, fades: false },
                     { tag: "menu's switch off", global: true, own: false, fades: false } ]
        }
        function test_fade(data) {
            FluTheme.animationEnabled = data.global
            const menu = createTemporaryObject(menuComponent, root, { animationEnabled: data.own })
            menu.open()
            if (data.fades) {
                verify(menu.opacity < 1)
                tryCompare(menu, "opacity", 1)
            } else {
                compare(menu.opacity, 1)
            }
            menu.close()
            if (!data.fades)
                compare(menu.visible, false)
            tryCompare(menu, "visible", false)
        }

        // Only a menu taller than its window scrolls.
        function test_scrolling_data() {
            return [ { tag: "short menu", component: menuComponent, scrolls: false },
                     { tag: "menu taller than the window", component: longMenuComponent, scrolls: true } ]
        }
        function test_scrolling(data) {
            const menu = openMenu(data.component)
            compare(menu.contentItem.interactive, data.scrolls)
        }

        // A sub-menu appears as an entry with the arrow and opens beside its parent, overlapping by 1.
        function test_subMenu() {
            const menu = openMenu(subMenuComponent)
            const entry = menu.itemAt(1)
            verify(entry)
            compare(entry.text, "Scaling Mode")
            verify(entry.arrow.visible)
            verify(entry.selected !== undefined, "the entry is a ZelvoMenuItem")
            mouseClick(entry)
            tryCompare(menu.sub, "opened", true)
            fuzzyCompare(menu.sub.x, menu.width - 1, 1)
        }

        // What the user sees from top to bottom: the entries drawn in the open menu, by where they
        // are drawn, each named by its text (a separator by its name).
        function drawnOrder(menu) {
            const drawn = []
            for (let i = 0; i < menu.count; ++i) {
                const entry = menu.itemAt(i)
                if (entry.visible && entry.height > 0)
                    drawn.push({ label: entry.text || entry.objectName, y: entry.mapToItem(null, 0, 0).y, height: entry.height })
            }
            drawn.sort((a, b) => a.y - b.y)
            for (let i = 1; i < drawn.length; ++i)
                verify(drawn[i].y >= drawn[i - 1].y + drawn[i - 1].height, drawn[i].label + " overlaps " + drawn[i - 1].label)
            return drawn.map(e => e.label)
        }

        // Entries from Instantiators land where they are declared and in their model's order, also
        // when a Loader makes the menu in the background (its entries are then made last first), and
        // after the list is replaced.
        function test_declaredOrder_data() {
            return [ { tag: "made at once", asynchronous: false },
                     { tag: "made in the background", asynchronous: true } ]
        }
        function test_declaredOrder(data) {
            failOnWarning(/stack/)
            loader.sourceComponent = undefined
            loader.asynchronous = data.asynchronous
            loader.sourceComponent = declaredOrderComponent
            tryCompare(loader, "status", Loader.Ready)
            const holder = loader.item
            holder.menu.open()
            tryCompare(holder.menu, "opened", true)
            waitForRendering(holder.menu.contentItem)
            compare(drawnOrder(holder.menu), ["Heading", "Off", "English", "Japanese", "separator", "Add", "Modes"])

            for (let i = 0; i < holder.menu.count; ++i) {
                if (holder.menu.itemAt(i).text === "Modes")
                    mouseClick(holder.menu.itemAt(i))
            }
            tryCompare(holder.sub, "opened", true)
            waitForRendering(holder.sub.contentItem)
            compare(drawnOrder(holder.sub), ["Off", "A (HQ)", "B (HQ)", "separator", "A (Fast)", "B (Fast)"])
            holder.sub.close()

            holder.tracks = ["Off", "Japanese", "English", "Korean"]
            compare(holder.menu.count, 8)
            waitForRendering(holder.menu.contentItem)
            compare(drawnOrder(holder.menu), ["Heading", "Off", "Japanese", "English", "Korean", "separator", "Add", "Modes"])
            holder.tracks = ["Off"]
            compare(holder.menu.count, 5)
            waitForRendering(holder.menu.contentItem)
            compare(drawnOrder(holder.menu), ["Heading", "Off", "separator", "Add", "Modes"])
            loader.sourceComponent = undefined
        }

        function test_triggerCloses() {
            const menu = openMenu()
            let triggered = 0
            menu.second.triggered.connect(function() { ++triggered })
            mouseClick(menu.second)
            compare(triggered, 1)
            tryCompare(menu, "visible", false)
        }
    }
}
