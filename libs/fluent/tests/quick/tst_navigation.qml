import QtQuick
import QtQuick.Window
import QtTest
import Zelvo.Fluent

Item {
    id: root
    width: 800
    height: 600

    property int homeTaps: 0
    property int settingsTaps: 0

    FluNavigationView {
        id: nav
        anchors.fill: parent
        currentIndex: 0
        items: [
            FluPaneItem { title: "Home"; icon: FluentIcons.Home; onTap: root.homeTaps += 1 },
            FluPaneItem { title: "Favorites"; icon: FluentIcons.Heart },
            FluPaneItemSeparator {},
            FluPaneItemHeader { title: "Servers"; spacing: 8 },
            FluPaneItem { title: "Federated"; icon: FluentIcons.Globe }
        ]
        footerItems: [
            FluPaneItemSeparator {},
            FluPaneItem { title: "Settings"; icon: FluentIcons.Settings; onTap: root.settingsTaps += 1 }
        ]
        Rectangle { objectName: "page"; anchors.fill: parent; color: "green" }
    }

    // A pane whose scrolling part holds `rows` rows of 40 px in magenta.
    Component {
        id: listPane
        FluNavigationView {
            id: listNav
            property int rows: 0
            anchors.fill: parent
            items: [ FluPaneItem { title: "Home"; icon: FluentIcons.Home } ]
            scrollItem: Component {
                Column {
                    Repeater {
                        model: listNav.rows
                        Rectangle { width: 200; height: 40; color: "magenta" }
                    }
                }
            }
            footerItems: [
                FluPaneItemSeparator {},
                FluPaneItem { title: "Settings"; icon: FluentIcons.Settings }
            ]
        }
    }

    TestCase {
        name: "FluNavigationView"
        when: windowShown

        function init() { FluTheme.animationEnabled = false; nav.paneOpen = true; nav.currentIndex = 0 }

        function delegateFor(title) {
            const found = []
            function walk(item) {
                for (let i = 0; i < item.children.length; ++i) {
                    const c = item.children[i]
                    if (c.text === title && c.clicked !== undefined)
                        found.push(c)
                    walk(c)
                }
            }
            walk(nav)
            return found[0]
        }

        // Selectable entries count only pane items: separators and headers are skipped.
        function test_selection_data() {
            return [ { tag: "second item", title: "Favorites", index: 1 },
                     { tag: "item after separator and header", title: "Federated", index: 2 } ]
        }
        function test_selection(data) {
            mouseClick(delegateFor(data.title))
            compare(nav.currentIndex, data.index)
        }

        function test_tapAndFooter() {
            mouseClick(delegateFor("Home"))
            compare(root.homeTaps, 1)
            mouseClick(delegateFor("Settings"))
            compare(root.settingsTaps, 1)
            compare(nav.currentIndex, 0, "a footer action selects nothing")
        }

        function test_compactPane() {
            const pane = findChild(nav, "pane")
            compare(pane.width, 256)
            nav.paneOpen = false
            compare(pane.width, 48)
            const page = findChild(nav, "page")
            compare(page.mapToItem(nav, 0, 0).x, 49)
        }

        // While the pane grows its entries' texts show at once; none is drawn past the pane's edge.
        function test_growingPaneDrawsNothingPastItsEdge() {
            const pane = findChild(nav, "pane")
            const page = findChild(nav, "page")
            nav.paneOpen = false
            compare(pane.width, 48)
            page.visible = false
            FluTheme.animationEnabled = true
            try {
                waitForRendering(nav)
                const clear = grabImage(nav).pixel(400, 300)
                nav.paneOpen = true
                verify(nav.paneAnimating, "the pane grows over its animation")
                const image = grabImage(nav)
                const edge = Math.ceil(pane.width) + 1
                let past = 0
                for (let x = edge; x < 300; ++x) {
                    for (let y = 0; y < 200; ++y)
                        past += Qt.colorEqual(image.pixel(x, y), clear) ? 0 : 1
                }
                compare(past, 0, "pixels drawn past the pane's edge at " + edge)
                tryCompare(pane, "width", 256)
            } finally {
                FluTheme.animationEnabled = false
                page.visible = true
            }
        }

        // The pane's scrolling part shows a list that fits it whole and keeps a longer one inside
        // its room: nothing of the list is drawn over the footer or past the pane's bottom.
        function test_scrollPartKeepsItsListInside_data() {
            return [ { tag: "fits", rows: 2 },
                     { tag: "longer than its room", rows: 40 } ]
        }
        function test_scrollPartKeepsItsListInside(data) {
            // Over the view under test; destroyed only later, so hidden at the end so that it takes
            // no click of the next test.
            const pane = createTemporaryObject(listPane, root, { rows: data.rows, z: 1 })
            try {
                const part = findChild(pane, "paneScrollPart")
                tryVerify(() => part.contentHeight === data.rows * 40, 5000, "the list is in the pane")
                waitForRendering(pane)
                const image = grabImage(pane)
                const top = Math.ceil(part.mapToItem(pane, 0, 0).y)
                const bottom = Math.floor(part.mapToItem(pane, 0, part.height).y)
                const shown = Math.min(data.rows * 40, bottom - top)
                const magenta = (x, y) => Qt.colorEqual(image.pixel(x, y), "magenta")
                verify(magenta(100, top + 1) && magenta(100, top + shown - 2), "the list shows from its top to " + shown)
                let past = 0
                for (let y = top + shown + 1; y < pane.height; ++y) {
                    for (let x = 4; x < 200; x += 7)
                        past += magenta(x, y) ? 1 : 0
                }
                compare(past, 0, "list pixels drawn below " + (top + shown))
            } finally {
                pane.visible = false
            }
        }

        // In a window cleared with another colour the pane keeps its own fill, in either theme.
        function test_paneFillOverAnotherClear_data() {
            return [ { tag: "dark", mode: FluThemeType.Dark, fill: "#202020" },
                     { tag: "light", mode: FluThemeType.Light, fill: "#f3f3f3" } ]
        }
        function test_paneFillOverAnotherClear(data) {
            const window = root.Window.window
            const clear = window.color
            const mode = FluTheme.darkMode
            window.color = "#123456"
            FluTheme.darkMode = data.mode
            try {
                // An empty spot of the pane, below its entries and above its footer.
                tryVerify(() => Qt.colorEqual(grabImage(nav).pixel(200, 400), data.fill), 5000,
                          "the pane shows " + grabImage(nav).pixel(200, 400))
            } finally {
                window.color = clear
                FluTheme.darkMode = mode
            }
        }
    }
}
