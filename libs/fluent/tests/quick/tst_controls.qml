import QtQuick
import QtTest
import Zelvo.Fluent

// The menu flyout, progress bar, eased wheel scrolling, toggle button, check box, radio mark,
// drop-down field, tab row and field error text: what each does and the name it gives screen readers.
Item {
    id: root
    width: 600
    height: 400

    Component { id: menuComponent
        FluMenu {
            title: "Item menu"
            FluMenuItem { text: "Mark Played"; iconSource: FluentIcons.Completed }
            FluMenuSeparator {}
            FluMenuItem { text: "Remove from Favorites"; iconSource: FluentIcons.Heart; iconFilled: true; iconColor: FluTheme.criticalColor }
        }
    }
    Component { id: progressComponent; FluProgressBar { width: 200 } }
    Component { id: listComponent
        ListView {
            width: 200
            height: 200
            model: 100
            delegate: Rectangle { width: 200; height: 40; color: index % 2 ? "gray" : "white" }
        }
    }
    Component { id: rowComponent
        ListView {
            width: 300
            height: 50
            orientation: ListView.Horizontal
            model: 50
            delegate: Rectangle { width: 100; height: 50 }
        }
    }
    Component { id: scrollerComponent; FluWheelScroller {} }
    // A row of `count` tiles 100 wide in 300, with its scroller as a row on a page has it.
    component NestedRow: Item {
        id: nestedRow
        property int count
        readonly property alias view: rowView
        width: 300
        height: 50
        ListView {
            id: rowView
            anchors.fill: parent
            orientation: ListView.Horizontal
            model: nestedRow.count
            delegate: Rectangle { width: 100; height: 50 }
        }
        FluWheelScroller { anchors.fill: parent; flickable: rowView; nested: true }
    }
    // A page 200 high scrolled to 100: a row that overflows (50 tiles) at 50 to 100 on screen, one
    // whose tiles fit (2) at 100 to 150; the page's scroller beneath its content.
    Component { id: pageWithRowsComponent
        Item {
            width: 300
            height: 200
            readonly property alias page: pageView
            readonly property alias overflowing: wideRow
            readonly property alias fitting: narrowRow
            Flickable {
                id: pageView
                anchors.fill: parent
                contentWidth: width
                contentHeight: 1000
                contentY: 100
                Column {
                    width: 300
                    Item { width: 1; height: 150 }
                    NestedRow { id: wideRow; count: 50 }
                    NestedRow { id: narrowRow; count: 2 }
                }
            }
            FluWheelScroller { flickable: pageView; underContent: true }
        }
    }
    Component { id: toggleComponent; FluToggleButton { text: "Subtitles" } }
    Component { id: checkComponent; FluCheckBox { text: "Remember me" } }
    Component { id: radioGroupComponent
        Column {
            property alias first: a
            property alias second: b
            FluRadioButton { id: a; text: "Ascending"; checked: true }
            FluRadioButton { id: b; text: "Descending" }
        }
    }
    Component { id: comboComponent; FluComboBox { width: 200; label: "Sort by"; model: ["Name", "Date added", "Rating"] } }
    Component { id: tabComponent; FluTabRow { width: 400; model: ["Movies", "Series", "Episodes"] } }
    Component { id: narrowTabsComponent
        Rectangle {
            width: 400; height: 40; color: "#102030"
            FluTabRow { objectName: "tabs"; width: 120; model: ["Movies", "Series", "Episodes", "Collections"] }
        }
    }
    Component { id: errorComponent; FluFieldError { width: 200 } }
    Component { id: iconComponent; FluIcon { iconSource: FluentIcons.Heart } }
    Component { id: sliderComponent; FluSlider { width: 200; from: 0; to: 100; value: 20 } }

    TestCase {
        name: "FluControls"
        when: windowShown

        function test_menuEntries() {
            const menu = createTemporaryObject(menuComponent, root)
            compare(menu.contentItem.Accessible.role, Accessible.PopupMenu)
            compare(menu.contentItem.Accessible.name, "Item menu")
            compare(menu.count, 3)
            const played = menu.itemAt(0)
            const favourite = menu.itemAt(2)
            compare(played.Accessible.role, Accessible.MenuItem)
            compare(played.Accessible.name, "Mark Played")
            compare(favourite.Accessible.name, "Remove from Favorites")
            verify(menu.width >= favourite.implicitWidth, "the flyout is as wide as its widest entry")
            let chosen = ""
            played.triggered.connect(function() { chosen = "played" })
            menu.popup(40, 30)
            tryCompare(menu, "opened", true)
            compare(menu.x, 40)
            compare(menu.y, 30)
            mouseClick(played)
            compare(chosen, "played")
            tryCompare(menu, "visible", false, 1000, "choosing an entry closes the flyout")
            menu.popup(10, 10)
            tryCompare(menu, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(menu, "visible", false)
        }

        function test_progressBar() {
            const bar = createTemporaryObject(progressComponent, root, {text: "Loading"})
            compare(bar.Accessible.role, Accessible.ProgressBar)
            compare(bar.Accessible.name, "Loading")
            const fill = findChild(bar, "bar")
            bar.progress = 0.4
            compare(fill.width, 80)
            bar.progress = 1.7
            compare(fill.width, 200, "the bar never runs past its end")
            bar.progress = -1
            compare(fill.width, 0)
            bar.indeterminate = true
            compare(fill.width, 80, "the running segment is 0.4 of the bar")
            const x0 = fill.x
            tryVerify(function() { return fill.x !== x0 }, 2000, "the segment runs across")
            compare(bar.implicitHeight, 4.5)
        }

        function test_wheelScrollingIsEased() {
            const list = createTemporaryObject(listComponent, root)
            const scroller = createTemporaryObject(scrollerComponent, root, {flickable: list, width: 200, height: 200})
            verify(!scroller.horizontal)
            mouseWheel(scroller, 100, 100, 0, -120)
            verify(scroller.scrolling, "a wheel step animates")
            verify(list.contentY < 120)
            tryCompare(list, "contentY", 120)
            // Steps during the animation add to its target.
            mouseWheel(scroller, 100, 100, 0, -120)
            mouseWheel(scroller, 100, 100, 0, -120)
            tryCompare(list, "contentY", 360)
            // Never past the start.
            for (let i = 0; i < 6; ++i)
                mouseWheel(scroller, 100, 100, 0, 120)
            tryCompare(scroller, "scrolling", false)
            compare(list.contentY, 0)
            // Nor past the end: 100 rows of 40 in a view of 200.
            scroller.scrollBy(100000, false)
            compare(list.contentY, 4000 - 200)
        }

        function test_wheelScrollsRowsSideways() {
            const row = createTemporaryObject(rowComponent, root)
            const scroller = createTemporaryObject(scrollerComponent, root, {flickable: row, width: 300, height: 50})
            verify(scroller.horizontal)
            mouseWheel(scroller, 50, 25, 0, -120)
            tryCompare(row, "contentX", 120)
            compare(row.contentY, 0)
        }

        // The wheel over a row on a page: the row takes only sideways steps (a horizontal wheel, or
        // Shift with the vertical one) while it can still move that way; the page takes the rest.
        // Steps: -1 a notch down (or right), 1 back. Moves: +1 towards the end, -1 back, 0 none. The
        // row starts at `at`.
        function test_rowOnAPage_data() {
            return [
                { tag: "vertical over a row that overflows", row: "overflowing", at: 500, dx: 0, dy: -1, shift: false, page: 1, moved: 0 },
                { tag: "vertical over a row that fits", row: "fitting", at: 0, dx: 0, dy: -1, shift: false, page: 1, moved: 0 },
                { tag: "vertical back over a row", row: "overflowing", at: 500, dx: 0, dy: 1, shift: false, page: -1, moved: 0 },
                { tag: "horizontal over a row that overflows", row: "overflowing", at: 0, dx: -1, dy: 0, shift: false, page: 0, moved: 1 },
                { tag: "shift over a row that overflows", row: "overflowing", at: 0, dx: 0, dy: -1, shift: true, page: 0, moved: 1 },
                { tag: "shift back over a row", row: "overflowing", at: 500, dx: 0, dy: 1, shift: true, page: 0, moved: -1 },
                { tag: "horizontal over a row that fits", row: "fitting", at: 0, dx: -1, dy: 0, shift: false, page: 0, moved: 0 },
                { tag: "shift over a row that fits goes to the page", row: "fitting", at: 0, dx: 0, dy: -1, shift: true, page: 1, moved: 0 },
                { tag: "horizontal back at the row's start", row: "overflowing", at: 0, dx: 1, dy: 0, shift: false, page: 0, moved: 0 },
                { tag: "shift back at the row's start goes to the page", row: "overflowing", at: 0, dx: 0, dy: 1, shift: true, page: -1, moved: 0 },
            ]
        }
        function test_rowOnAPage(data) {
            FluTheme.animationEnabled = false
            const frame = createTemporaryObject(pageWithRowsComponent, root)
            const row = frame[data.row]
            row.view.contentX = data.at
            const pageBefore = frame.page.contentY
            const rowBefore = row.view.contentX
            mouseWheel(row, 150, 25, data.dx * 120, data.dy * 120, Qt.NoButton,
                       data.shift ? Qt.ShiftModifier : Qt.NoModifier)
            FluTheme.animationEnabled = true
            const sign = (v) => v > 0 ? 1 : v < 0 ? -1 : 0
            compare(sign(frame.page.contentY - pageBefore), data.page, "the page moved by " + (frame.page.contentY - pageBefore))
            verify(!frame.page.moving, "the page flicks by itself")
            compare(sign(row.view.contentX - rowBefore), data.moved, "the row moved by " + (row.view.contentX - rowBefore))
            verify(!row.view.moving, "the row flicks by itself")
        }

        // A row arrow's overshoot past either end settles on that end.
        function test_animateToSettlesOnTheEnds() {
            const row = createTemporaryObject(rowComponent, root)
            const scroller = createTemporaryObject(scrollerComponent, root, {flickable: row, width: 300, height: 50})
            const end = 50 * 100 - 300
            scroller.animateTo(530, 100)
            tryCompare(scroller, "scrolling", false)
            compare(row.contentX, 530)
            scroller.animateTo(end + 30, 100)
            tryCompare(row, "contentX", end)
            tryCompare(scroller, "scrolling", false)
            compare(row.contentX, end)
            scroller.animateTo(-30, 100)
            tryCompare(row, "contentX", 0)
            tryCompare(scroller, "scrolling", false)
            compare(row.contentX, 0)
        }

        function test_toggleButton() {
            const button = createTemporaryObject(toggleComponent, root)
            compare(button.Accessible.role, Accessible.Button)
            compare(button.Accessible.name, "Subtitles")
            verify(!button.checked)
            mouseClick(button)
            verify(button.checked)
            verify(button.Accessible.checked)
            mouseClick(button)
            verify(!button.checked)
        }

        function test_checkBox() {
            const box = createTemporaryObject(checkComponent, root)
            compare(box.Accessible.role, Accessible.CheckBox)
            compare(box.Accessible.name, "Remember me")
            mouseClick(box)
            verify(box.checked)
            box.forceActiveFocus()
            keyClick(Qt.Key_Space)
            verify(!box.checked)
        }

        function test_radioMarksExcludeEachOther() {
            const group = createTemporaryObject(radioGroupComponent, root)
            compare(group.second.Accessible.role, Accessible.RadioButton)
            compare(group.second.Accessible.name, "Descending")
            mouseClick(group.second)
            verify(group.second.checked)
            verify(!group.first.checked)
        }

        function test_comboBox() {
            const combo = createTemporaryObject(comboComponent, root)
            compare(combo.Accessible.role, Accessible.ComboBox)
            compare(combo.Accessible.name, "Sort by")
            compare(combo.displayText, "Name")
            let activated = -1
            combo.activated.connect(function(index) { activated = index })
            mouseClick(combo)
            tryCompare(combo.popup, "opened", true)
            const list = combo.popup.contentItem
            tryVerify(function() { return list.itemAtIndex(2) !== null })
            const entry = list.itemAtIndex(2)
            compare(entry.Accessible.name, "Rating")
            mouseClick(entry)
            compare(activated, 2)
            compare(combo.currentIndex, 2)
            compare(combo.displayText, "Rating")
            compare(combo.Accessible.description, "Rating")
            tryCompare(combo.popup, "visible", false)
        }

        function test_tabRow() {
            const tabs = createTemporaryObject(tabComponent, root)
            compare(tabs.count, 3)
            compare(tabs.Accessible.role, Accessible.PageTabList)
            const series = tabs.tabAt(1)
            compare(series.Accessible.role, Accessible.PageTab)
            compare(series.Accessible.name, "Series")
            verify(tabs.tabAt(0).Accessible.selected)
            let clicked = -1
            tabs.tabClicked.connect(function(index) { clicked = index })
            tryVerify(function() { return series.x > 0 }, 1000, "the row lays its tabs out")
            mouseClick(series)
            compare(tabs.currentIndex, 1)
            compare(clicked, 1)
            verify(series.Accessible.selected)
            tabs.forceActiveFocus()
            keyClick(Qt.Key_Right)
            compare(tabs.currentIndex, 2)
            keyClick(Qt.Key_Right)
            compare(tabs.currentIndex, 2, "no tab past the last")
        }

        // A row narrower than its tabs scrolls them and draws none past its own edge.
        function test_tabRowNarrowerThanItsTabs() {
            const box = createTemporaryObject(narrowTabsComponent, root)
            const tabs = findChild(box, "tabs")
            tryVerify(function() { return tabs.tabAt(3).x > tabs.width }, 1000, "the last tab lies past the row's edge")
            waitForRendering(box)
            const image = grabImage(box)
            let outside = 0
            for (let x = tabs.width; x < box.width; ++x) {
                for (let y = 0; y < box.height; ++y)
                    outside += Qt.colorEqual(image.pixel(x, y), box.color) ? 0 : 1
            }
            compare(outside, 0, "pixels drawn past the row's edge")
            mouseClick(tabs.tabAt(1))
            compare(tabs.currentIndex, 1)
        }

        function test_fieldError() {
            const error = createTemporaryObject(errorComponent, root)
            verify(!error.visible)
            error.text = "Address is required"
            verify(error.visible)
            verify(error.height > 0)
            compare(error.color, FluTheme.criticalColor)
            compare(error.Accessible.role, Accessible.AlertMessage)
            compare(error.Accessible.name, "Address is required")
        }

        function test_iconOutlinedUnlessFilled() {
            const outlined = createTemporaryObject(iconComponent, root)
            const filled = createTemporaryObject(iconComponent, root, {filled: true})
            tryVerify(function() { return FluTheme.iconFontFamily !== "" && FluTheme.iconFilledFontFamily !== "" })
            verify(FluTheme.iconFontFamily !== FluTheme.iconFilledFontFamily)
            compare(outlined.font.family, FluTheme.iconFontFamily)
            compare(filled.font.family, FluTheme.iconFilledFontFamily)
            compare(outlined.Accessible.ignored, true, "a glyph is decoration, named by its control")
        }

        // A disabled slider looks it: no accent on its fill nor its handle, and a click moves nothing.
        function test_sliderDisabled_data() {
            return [ { tag: "enabled", enabled: true }, { tag: "disabled", enabled: false } ]
        }
        function test_sliderDisabled(data) {
            const slider = createTemporaryObject(sliderComponent, root, { enabled: data.enabled })
            compare(Qt.colorEqual(slider.accentColor, FluTheme.primaryColor), data.enabled)
            compare(findChild(slider.background, "sliderFill").color, slider.accentColor)
            compare(findChild(slider.handle, "sliderHandleDot").color, slider.accentColor)
            mouseClick(slider, slider.width * 0.8, slider.height / 2)
            compare(slider.value > 20, data.enabled)
        }

        function test_criticalColourFollowsTheme() {
            const mode = FluTheme.darkMode
            FluTheme.darkMode = FluThemeType.Light
            const light = Qt.color(FluTheme.criticalColor.toString())
            FluTheme.darkMode = FluThemeType.Dark
            const dark = Qt.color(FluTheme.criticalColor.toString())
            FluTheme.darkMode = mode
            verify(!Qt.colorEqual(light, dark))
            verify(light.r > light.g && light.r > light.b, "red in the light theme")
            verify(dark.r > dark.g && dark.r > dark.b, "red in the dark theme")
        }
    }
}
