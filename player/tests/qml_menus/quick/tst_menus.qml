import QtQuick
import QtTest
import Zelvo.Fluent
import MpvPlayer
import DanmuManager
import "../../../qml"

// The control row's menus and buttons with the player they are made with: its session follows a
// scripted libmpv (the test reports the track lists and values libmpv would) and asks the loopback
// media server (`stage`, tests/playerstage). What the entries show and mark, and what reaches libmpv
// when the user picks one.
Item {
    id: scene
    width: 800
    height: 600

    property MpvPlayer player: null
    property var danmuTracks: []

    // libmpv's entry of a track; `secondary` marks the secondary subtitle.
    function track(id, type, title, lang, selected, secondary) {
        const entry = { id: id, type: type, title: title, selected: selected === true }
        if (lang)
            entry.lang = lang
        if (type === "sub" && selected === true)
            entry["main-selection"] = secondary === true ? 1 : 0
        return entry
    }

    // A subtitle stream the server offers as a file of its own, which libmpv has not loaded.
    readonly property var serverSubtitle: ({ Index: 5, Type: "Subtitle", IsExternal: true, Language: "eng",
                                             DisplayTitle: "Server sub",
                                             DeliveryUrl: "/emby/Videos/ep1/Subtitles/5/Stream.srt" })

    QtObject { id: mainWindowStandIn }

    Component { id: subtitleComponent; SubtitleButton { x: 380; y: 500; player: scene.player } }
    Component { id: audioComponent; AudioButton { x: 380; y: 500; player: scene.player } }
    Component { id: speedComponent; SpeedButton { x: 380; y: 500; player: scene.player } }
    Component {
        id: danmuComponent
        DanmuButton { x: 380; y: 500; player: scene.player; mainWindow: mainWindowStandIn }
    }
    Component {
        id: loadedDanmuComponent
        DanmuButton {
            x: 380; y: 500; player: scene.player; mainWindow: mainWindowStandIn
            tracks: scene.danmuTracks; initialed: true
        }
    }
    // The danmaku button over the manager's own track list, with the page ready.
    Component {
        id: managerDanmuComponent
        DanmuButton { x: 380; y: 500; player: scene.player; mainWindow: mainWindowStandIn; initialed: true }
    }
    Component {
        id: settingsComponent
        SettingsButton { x: 380; y: 500; player: scene.player; mainWindow: mainWindowStandIn }
    }
    Component { id: previousComponent; SkipPreviousButton { player: scene.player } }
    Component { id: nextComponent; SkipNextButton { player: scene.player } }
    // The program's window makes its controls in the background, as this Loader does.
    Loader { id: backgroundLoader; asynchronous: true }

    TestCase {
        name: "Menus"
        when: windowShown

        function init() {
            FluTheme.animationEnabled = false
            backgroundLoader.sourceComponent = undefined
            scene.player = stage.player({ streams: [scene.serverSubtitle] })
        }

        // The background loader's controls go before the players they were made with, and no
        // session of this test asks the server during the next one.
        function cleanup() {
            backgroundLoader.sourceComponent = undefined
            stage.endPlayers()
        }

        // Menu entries live in the menu's own item list, not under the button.
        function entry(menu, name) {
            for (let i = 0; i < menu.count; ++i) {
                if (menu.itemAt(i).objectName === name)
                    return menu.itemAt(i)
            }
            return null
        }

        // The track entry that shows `title`.
        function trackEntry(menu, title) {
            for (let i = 0; i < menu.count; ++i) {
                const shown = findChild(menu.itemAt(i), "trackTitle")
                if (shown && shown.text === title)
                    return menu.itemAt(i)
            }
            return null
        }

        function openMenu(button, name) {
            mouseClick(button, button.width / 2, button.height / 2)
            const menu = findChild(button, name)
            tryCompare(menu, "opened", true)
            waitForRendering(menu.contentItem)
            return menu
        }

        // The track and danmaku menus keep a little more room above their first entry than the
        // other menus; the speed menu keeps the plain one.
        function test_menuTopPadding_data() {
            return [
                { tag: "subtitle", component: subtitleComponent, menu: "subtitleMenu", padding: 4 },
                { tag: "audio", component: audioComponent, menu: "audioMenu", padding: 4 },
                { tag: "danmaku", component: danmuComponent, menu: "danmuMenu", padding: 4 },
                { tag: "speed", component: speedComponent, menu: "speedMenu", padding: 2 }
            ]
        }
        function test_menuTopPadding(data) {
            stage.reportTracks([track(1, "audio", "Japanese", "jpn", true), track(3, "sub", "English", "eng", true, false)])
            const button = createTemporaryObject(data.component, scene)
            const menu = openMenu(button, data.menu)
            compare(menu.topPadding, data.padding)
            compare(menu.bottomPadding, 2)
        }

        // The labels of the entries a menu marks as chosen.
        function markedLabels(menu) {
            const marked = []
            for (let i = 0; i < menu.count; ++i) {
                const e = menu.itemAt(i)
                if (e.selected) {
                    const title = findChild(e, "trackTitle")
                    marked.push(title ? title.text : e.text)
                }
            }
            return marked
        }

        // A menu is made when the user first opens it and kept afterwards: none is there before,
        // the first opening marks the player's current choice, and a later opening shows the same
        // menu marking what the player has chosen since. The button counts as open only while its
        // menu (or a sub-menu) is.
        function test_menuMadeOnFirstOpen_data() {
            const subtitles = function(english) {
                stage.reportTracks([track(3, "sub", "English", "eng", english, false), track(4, "sub", "Japanese", "jpn", !english)])
            }
            const audio = function(japanese) {
                stage.reportTracks([track(1, "audio", "Japanese", "jpn", japanese), track(2, "audio", "English", "eng", !japanese)])
            }
            const danmaku = function(dandan) {
                scene.danmuTracks = [{ title: "Off", state: 2, selected: !dandan, count: 0, type: 0 },
                                     { title: "Dandan", state: 2, selected: dandan, count: 12, type: 2 }]
            }
            return [
                { tag: "subtitle", component: subtitleComponent, menu: "subtitleMenu",
                  first: () => subtitles(true), then: () => subtitles(false), marks: [["English"], ["Japanese"]] },
                { tag: "audio", component: audioComponent, menu: "audioMenu",
                  first: () => audio(true), then: () => audio(false), marks: [["Japanese"], ["English"]] },
                { tag: "speed", component: speedComponent, menu: "speedMenu",
                  first: () => stage.report("speed", 2.0), then: () => stage.report("speed", 1.5), marks: [["2.0x"], ["1.5x"]] },
                { tag: "settings' scaling mode", component: settingsComponent, menu: "settingsMenu",
                  sub: "Scaling Mode", subMenu: "scalingMenu",
                  first: () => scene.player.setVideoAspect(2), then: () => scene.player.setVideoAspect(1),
                  marks: [["Crop"], ["Stretch"]] },
                { tag: "danmaku", component: loadedDanmuComponent, menu: "danmuMenu",
                  first: () => danmaku(false), then: () => danmaku(true), marks: [["Off"], ["Dandan"]] }
            ]
        }
        function test_menuMadeOnFirstOpen(data) {
            data.first()
            const button = createTemporaryObject(data.component, scene)
            compare(findChild(button, data.menu), null, "no menu before the first opening")
            compare(button.opened, false)
            let made = null
            for (let round = 0; round < 2; ++round) {
                if (round === 1)
                    data.then()
                let menu = openMenu(button, data.menu)
                if (made)
                    verify(menu === made, "the menu of the first opening is kept")
                made = menu
                if (data.sub) {
                    clickEntry(menu, data.sub)
                    menu = findChild(button, data.subMenu)
                    tryCompare(menu, "opened", true)
                }
                verify(button.opened)
                compare(markedLabels(menu), data.marks[round])
                keyClick(Qt.Key_Escape)
                if (data.sub)
                    made.close()
                tryCompare(button, "opened", false)
            }
        }

        // Slot 1 marks the primary subtitle, slot 2 the secondary one; an engine track in the other
        // slot is disabled, the off entry and the server's subtitle libmpv has not loaded never.
        function test_subtitleMarks_data() {
            return [
                { tag: "slot 1", slot: "slotSegment1", selected: ["English"], disabled: ["Japanese"] },
                { tag: "slot 2", slot: "slotSegment2", selected: ["Japanese"], disabled: ["English"] }
            ]
        }
        function test_subtitleMarks(data) {
            const button = createTemporaryObject(subtitleComponent, scene)
            verify(!button.visible, "hidden until libmpv has reported its tracks")
            stage.reportTracks([track(3, "sub", "English", "eng", true, false), track(4, "sub", "Japanese", "jpn", true, true)])
            verify(button.visible)
            const menu = openMenu(button, "subtitleMenu")
            mouseClick(findChild(menu.contentItem, data.slot))
            verify(menu.opened, "switching the slot keeps the menu open")
            for (const title of ["Off", "Server sub", "English", "Japanese"]) {
                const e = trackEntry(menu, title)
                verify(e, title)
                compare(e.selected, data.selected.indexOf(title) >= 0, "selected " + title)
                compare(e.enabled, data.disabled.indexOf(title) < 0, "enabled " + title)
            }
        }

        // What a click on a subtitle entry writes to libmpv, in either slot; an entry of the other
        // slot's track writes nothing, nor does an entry whose track left the list.
        function test_subtitleChoice_data() {
            return [
                { tag: "slot 1 takes a track", slot: "slotSegment1", title: "Japanese", write: "sid=4" },
                { tag: "slot 1 switched off", slot: "slotSegment1", title: "Off", write: "sid=no" },
                { tag: "slot 2 takes the other slot's track", slot: "slotSegment2", title: "English", write: "" },
                { tag: "slot 2 switched off", slot: "slotSegment2", title: "Off", write: "secondary-sid=no" },
                { tag: "entry gone from the list", slot: "slotSegment1", index: 7, write: "" }
            ]
        }
        function test_subtitleChoice(data) {
            const button = createTemporaryObject(subtitleComponent, scene)
            stage.reportTracks([track(3, "sub", "English", "eng", true, false), track(4, "sub", "Japanese", "jpn", false)])
            const menu = openMenu(button, "subtitleMenu")
            mouseClick(findChild(menu.contentItem, data.slot))
            stage.clearCalls()
            if (data.index !== undefined)
                button.chooseTrack(data.index)
            else
                mouseClick(trackEntry(menu, data.title))
            compare(stage.writes(), data.write === "" ? [] : [data.write])
        }

        // A second line only where the track has one; long titles wrap inside the 208 px menu.
        function test_subtitleSecondLine() {
            const button = createTemporaryObject(subtitleComponent, scene)
            stage.reportTracks([track(2, "sub", "A very long title that has to wrap inside the menu", "jpn", false)])
            const menu = openMenu(button, "subtitleMenu")
            compare(findChild(trackEntry(menu, "Off"), "trackSubtitle").visible, false)
            const wrapped = trackEntry(menu, "A very long title that has to wrap inside the menu")
            compare(findChild(wrapped, "trackSubtitle").visible, true)
            compare(findChild(wrapped, "trackSubtitle").text, "jpn")
            verify(findChild(wrapped, "trackTitle").lineCount > 1)
            compare(menu.width, 208)
        }

        // The button shows once libmpv lists a sound track; choosing "Off" switches the sound off.
        function test_audioMenu() {
            const button = createTemporaryObject(audioComponent, scene)
            verify(!button.visible)
            stage.reportTracks([track(1, "audio", "Japanese", "jpn", true)])
            verify(button.visible)
            const menu = openMenu(button, "audioMenu")
            compare(trackEntry(menu, "Japanese").selected, true)
            compare(trackEntry(menu, "Off").selected, false)
            compare(trackEntry(menu, "Off").enabled, true)
            stage.clearCalls()
            mouseClick(trackEntry(menu, "Off"))
            compare(stage.writes(), ["aid=no"])
            tryCompare(menu, "opened", false)
        }

        function test_formatSpeed_data() {
            return [
                { tag: "whole", speed: 2, text: "2.0x" },
                { tag: "two decimals", speed: 1.25, text: "1.25x" },
                { tag: "one decimal", speed: 1.5, text: "1.5x" },
                { tag: "undefined", speed: undefined, text: "1.0x" },
                { tag: "null", speed: null, text: "1.0x" }
            ]
        }
        function test_formatSpeed(data) {
            const button = createTemporaryObject(speedComponent, scene)
            compare(button.formatSpeed(data.speed), data.text)
        }

        // The label shows the rate libmpv reports, listed or not; only a listed rate is marked. A
        // click on an entry asks libmpv for that rate.
        function test_speedMarks_data() {
            return [
                { tag: "normal rate", speed: 1.0, marked: 6, label: "1.0x" },
                { tag: "listed fast rate", speed: 2.0, marked: 3, label: "2.0x" },
                { tag: "rate outside the list", speed: 2.5, marked: -1, label: "2.5x" }
            ]
        }
        function test_speedMarks(data) {
            stage.report("speed", data.speed)
            const button = createTemporaryObject(speedComponent, scene)
            compare(findChild(button, "speedLabel").text, data.label)
            const menu = openMenu(button, "speedMenu")
            for (let i = 0; i < 8; ++i)
                compare(entry(menu, "speedItem" + i).selected, i === data.marked, "entry " + i)
            stage.clearCalls()
            mouseClick(entry(menu, "speedItem4"))
            compare(stage.lastWrite("speed"), "1.5")
        }

        // The first episode of the list has no previous one, the last no next one; a film hides both.
        // An episode list that comes after the item enables the buttons once it is there.
        function test_episodeButtons_data() {
            return [
                { tag: "first of three", item: { Id: "ep1", IndexNumber: 1 }, episodes: [1, 2, 3], previous: false, next: true },
                { tag: "middle of three", item: { Id: "ep2", IndexNumber: 2 }, episodes: [1, 2, 3], previous: true, next: true },
                { tag: "last of three", item: { Id: "ep3", IndexNumber: 3 }, episodes: [1, 2, 3], previous: true, next: false },
                { tag: "list comes later", item: { Id: "ep2", IndexNumber: 2 }, episodes: [1, 2, 3], hold: true, previous: true, next: true },
                { tag: "film", item: { SeriesId: null, SeriesName: null, Type: "Movie" }, episodes: [], hidden: true }
            ]
        }
        function test_episodeButtons(data) {
            scene.player = stage.player({ item: data.item, episodes: data.episodes, holdEpisodes: data.hold === true })
            const previous = createTemporaryObject(previousComponent, scene)
            const next = createTemporaryObject(nextComponent, scene)
            compare(previous.visible, data.hidden !== true)
            compare(next.visible, data.hidden !== true)
            if (data.hidden)
                return
            if (data.hold) {
                tryVerify(() => stage.episodesAsked(), 20000, "the session asks for the episode list")
                verify(!previous.enabled && !next.enabled, "no list yet")
                // The player init() made asks for the list too, and its request may reach the
                // server after this row's route holds it, before or after this row's player's: every
                // held answer goes, again and again, until this row's list has come.
                tryVerify(() => {
                    stage.releaseEpisodes()
                    return previous.enabled === data.previous && next.enabled === data.next
                }, 20000, "the held list reaches the buttons")
            }
            // The list comes from the fake server: on a loaded machine well after the usual 5 s.
            tryCompare(previous, "enabled", data.previous, 20000)
            tryCompare(next, "enabled", data.next, 20000)
            if (data.next) {
                const following = "ep" + (data.item.IndexNumber + 1)
                mouseClick(next)
                tryVerify(() => scene.player.item.id === following, 20000, "the next episode plays")
            }
        }

        // Track entries only for loaded tracks, and the status entry for each situation.
        function test_danmuRows_data() {
            const off = { title: "Off", state: 2, selected: true, count: 0, type: 0 }
            const loaded = { title: "Dandan", state: 2, selected: false, count: 12, type: 2 }
            const loading = { title: "Emby", state: 1, selected: false, count: 0, type: 1 }
            const failed = { title: "Emby", state: 3, selected: false, count: 0, type: 1 }
            return [
                { tag: "page not ready", tracks: [off, loaded], ready: false, entries: 0, status: "notInitialedItem", separator: true },
                { tag: "loading, nothing loaded", tracks: [off, loading], ready: true, entries: 0, status: "loadingItem", separator: true },
                { tag: "one loaded, one loading, one failed", tracks: [off, failed, loaded, loading], ready: true, entries: 2, status: "loadingItem", separator: true },
                { tag: "loaded", tracks: [off, loaded], ready: true, entries: 2, status: "", separator: true },
                { tag: "failed", tracks: [off, failed], ready: true, entries: 0, status: "retryItem", separator: true },
                { tag: "nothing found", tracks: [off], ready: true, entries: 0, status: "notFoundItem", separator: true },
                { tag: "empty list", tracks: [], ready: true, entries: 0, status: "notFoundItem", separator: false }
            ]
        }
        function test_danmuRows(data) {
            const button = createTemporaryObject(danmuComponent, scene, { tracks: data.tracks, initialed: data.ready })
            verify(button.visible)
            const menu = openMenu(button, "danmuMenu")
            let entries = 0
            for (let i = 0; i < menu.count; ++i) {
                if (menu.itemAt(i).objectName.startsWith("danmuTrack"))
                    ++entries
            }
            compare(entries, data.entries)
            for (const name of ["notInitialedItem", "retryItem", "notFoundItem", "loadingItem"])
                compare(findChild(menu, name).visible, name === data.status, name)
            compare(entry(menu, "danmuSeparator").visible, data.separator)
            compare(entry(menu, "notFoundItem").interactive, false)
            for (const name of ["toggleVisibleItem", "searchItem", "localFileItem"])
                verify(findChild(menu, name).visible)
        }

        function test_danmuTrackEntries() {
            const tracks = [{ title: "Off", state: 2, selected: true, count: 0, type: 0 },
                            { title: "Emby", state: 3, selected: false, count: 0, type: 1 },
                            { title: "Dandan", state: 2, selected: false, count: 12, type: 2 }]
            const button = createTemporaryObject(danmuComponent, scene, { tracks: tracks, initialed: true })
            const menu = openMenu(button, "danmuMenu")
            const offEntry = entry(menu, "danmuTrack0")
            const dandanEntry = entry(menu, "danmuTrack1")
            verify(offEntry.selected)
            compare(findChild(offEntry, "trackSubtitle").visible, false)
            compare(findChild(dandanEntry, "trackSubtitle").text, "Total of 12 danmaku")
            compare(findChild(dandanEntry, "trackTitle").text, "Dandan")
        }

        // Choosing a track selects it and closes the menu, by the mouse and by the keyboard, although
        // the choice makes every track entry anew from the manager's list, the chosen one too.
        function test_danmuTrackChosenClosesTheMenu_data() {
            return [
                { tag: "Off by the mouse", title: "Off", key: false },
                { tag: "the local file by the keyboard", title: "one.xml", key: true }
            ]
        }
        function test_danmuTrackChosenClosesTheMenu(data) {
            // The player's own loading of the item's danmaku has ended (it would change the list
            // under the test otherwise).
            tryVerify(() => DanmuManager.danmuTracks.length > 0 && !DanmuManager.danmuTracks.some(t => t.state === 1),
                      10000, "the player's danmaku loading ends")
            stage.resetDanmaku()
            DanmuManager.loadLocalDanmu(Qt.resolvedUrl("../../danmaku/golden/one.xml"))
            compare(DanmuManager.danmuTracks.length, 2)
            if (data.title === "one.xml")
                DanmuManager.setDanmuTrack(DanmuManager.danmuTracks[0])
            const button = createTemporaryObject(managerDanmuComponent, scene)
            const menu = openMenu(button, "danmuMenu")
            const chosen = trackEntry(menu, data.title)
            verify(chosen, "an entry shows " + data.title)
            verify(!chosen.selected)
            if (data.key) {
                chosen.forceActiveFocus()
                keyClick(Qt.Key_Space)
            } else {
                mouseClick(chosen)
            }
            tryCompare(menu, "opened", false, 2000)
            compare(button.opened, false)
            const selected = DanmuManager.danmuTracks.filter(t => t.selected).map(t => t.title)
            compare(selected, [data.title])
            verify(trackEntry(menu, data.title).selected)
            stage.resetDanmaku()
        }

        // The button's picture is made by the icon button it lies in, from the delegate the
        // danmaku button hands it: the program's own glyph, a white card with lines of comments cut
        // out of it (a font without the glyph draws nothing there, or a box without the cut-outs).
        function test_danmuButtonShowsItsIcon() {
            // Dark behind the button, as the video is: the cut-outs show it.
            createTemporaryQmlObject("import QtQuick; Rectangle { color: 'black'; x: 360; y: 480; width: 120; height: 90; z: -1 }", scene)
            const button = createTemporaryObject(danmuComponent, scene)
            verify(button.visible)
            tryVerify(() => findChild(button, "danmuIcon") !== null, 5000, "the danmaku icon is made")
            const icon = findChild(button, "danmuIcon")
            compare(icon.width, 24)
            waitForRendering(icon)
            // The scene's picture at the icon's place (a grab of the icon alone has no background).
            const at = icon.mapToItem(scene, 0, 0)
            const picture = grabImage(scene)
            const white = (x, y) => picture.red(at.x + x, at.y + y) > 200 && picture.green(at.x + x, at.y + y) > 200
                                    && picture.blue(at.x + x, at.y + y) > 200
            verify(white(6, 4), "the card above the first line of comments")
            verify(white(6, 14), "the card between the second and the last line")
            verify(!white(6, 8), "the first line's short bar, cut out of the card")
            verify(!white(16, 8), "the first line's long bar, cut out of the card")
            verify(!white(0, 0), "outside the card's rounded corner")
        }

        // The "add a file" entries open a file dialog, made when first asked for, and the file the
        // user accepts reaches the player (a subtitle file: libmpv's "sub-add" with its path).
        function test_addFileOpensTheFileDialog_data() {
            return [
                { tag: "subtitle", component: subtitleComponent, menu: "subtitleMenu", entry: "addSubtitleItem",
                  dialog: "subtitleFileDialog" },
                { tag: "danmaku", component: danmuComponent, menu: "danmuMenu", entry: "localFileItem",
                  dialog: "danmuFileDialog" }
            ]
        }
        function test_addFileOpensTheFileDialog(data) {
            const button = createTemporaryObject(data.component, scene)
            stage.reportTracks([track(3, "sub", "English", "eng", true, false)])
            const lazy = findChild(button, data.dialog)
            verify(lazy)
            compare(lazy.dialog, null, "no file dialog before a file is asked for")
            const menu = openMenu(button, data.menu)
            mouseClick(entry(menu, data.entry))
            verify(lazy.dialog, "the file dialog is made")
            tryCompare(lazy.dialog, "visible", true)
            if (data.tag !== "subtitle") {
                lazy.dialog.reject()
                return
            }
            stage.clearCalls()
            const file = Qt.resolvedUrl("tst_menus.qml")
            // The user's choice as Qt's dialog reports it (its own file list is Qt's to test).
            lazy.dialog.selectedFile = file
            lazy.dialog.accepted()
            tryVerify(() => stage.commands("sub-add").length === 1, 5000, "the chosen file handed to libmpv")
            verify(stage.commands("sub-add")[0].endsWith("/tst_menus.qml"), stage.commands("sub-add")[0])
        }

        function test_danmuButtonHiddenWhenSwitchedOff() {
            scene.player = stage.player({ config: { danmuConfig: { enable: false } } })
            const button = createTemporaryObject(danmuComponent, scene)
            verify(!button.visible)
            compare(button.implicitWidth, 0)
        }

        // What the user sees from top to bottom in an open menu, by where the entries are drawn: a
        // track entry by its title, another row by its name, else by its text.
        function drawnOrder(menu) {
            const drawn = []
            for (let i = 0; i < menu.count; ++i) {
                const entry = menu.itemAt(i)
                if (!entry.visible || entry.height <= 0)
                    continue
                const title = findChild(entry, "trackTitle")
                const label = title ? title.text : (entry.objectName || entry.text)
                drawn.push({ label: label, y: entry.mapToItem(null, 0, 0).y, height: entry.height })
            }
            drawn.sort((a, b) => a.y - b.y)
            for (let i = 1; i < drawn.length; ++i)
                verify(drawn[i].y >= drawn[i - 1].y + drawn[i - 1].height, drawn[i].label + " overlaps " + drawn[i - 1].label)
            return drawn.map(e => e.label)
        }

        function clickEntry(menu, text) {
            for (let i = 0; i < menu.count; ++i) {
                if (menu.itemAt(i).text === text) {
                    mouseClick(menu.itemAt(i))
                    return
                }
            }
            fail("no entry " + text)
        }

        // The entry the keyboard is on: the one entry highlighted, with the focus and its ring.
        function keyboardEntry(menu) {
            let at = null
            for (let i = 0; i < menu.count; ++i) {
                const e = menu.itemAt(i)
                if (e.highlighted) {
                    verify(at === null, "one entry highlighted")
                    at = e
                }
            }
            verify(at !== null, "an entry is highlighted")
            verify(at.activeFocus, (at.objectName || at.text) + " is highlighted without the focus")
            verify(findChild(at, "focusRing").visible, (at.objectName || at.text) + " shows no focus ring")
            compare(findChild(at, "highlight").color, FluTheme.itemHoverColor)
            return at
        }

        // Up and Down in the settings menu step over the entries that show: Skip Intro/Outro only
        // for an episode, Danmaku Settings only with danmaku on; round from one end to the other,
        // Up first to the last entry. The entry stepped to is drawn, and Return chooses it.
        function test_settingsKeys_data() {
            const down = (n) => Array(n).fill(Qt.Key_Down)
            const film = { SeriesId: null }
            return [
                { tag: "a film: Down 3 times", item: film, danmaku: true, keys: down(3), at: "subtitleSettingsItem" },
                { tag: "an episode: Down 3 times", danmaku: true, keys: down(3), at: "skipIntroOutroItem" },
                { tag: "an episode, danmaku off: Down 5 times", danmaku: false, keys: down(5), at: "statsItem" },
                { tag: "a film, danmaku off: Down 5 times, round", item: film, danmaku: false, keys: down(5), at: "Scaling Mode" },
                { tag: "Up", danmaku: true, keys: [Qt.Key_Up], at: "statsItem" },
                { tag: "Up twice, danmaku off", danmaku: false, keys: [Qt.Key_Up, Qt.Key_Up], at: "subtitleSettingsItem" },
                { tag: "Down twice, a sub-menu", danmaku: true, keys: down(2), at: "Anime4K" }
            ]
        }
        function test_settingsKeys(data) {
            const setup = { config: { danmuConfig: { enable: data.danmaku } } }
            if (data.item)
                setup.item = data.item
            scene.player = stage.player(setup)
            const button = createTemporaryObject(settingsComponent, scene)
            const menu = openMenu(button, "settingsMenu")
            for (const key of data.keys)
                keyClick(key)
            const at = keyboardEntry(menu)
            compare(at.objectName || at.text, data.at)
            verify(at.visible && at.height > 0, "a hidden entry took the focus")
            if (data.at === "Anime4K") {
                // Return opens the sub-menu at its first entry.
                keyClick(Qt.Key_Return)
                const sub = findChild(button, "anime4kMenu")
                tryCompare(sub, "opened", true)
                compare(keyboardEntry(sub).text, "关闭")
                keyClick(Qt.Key_Escape)
                tryCompare(sub, "opened", false)
                return
            }
            if (data.at !== "statsItem")
                return
            // Return chooses the entry (libmpv's statistics overlay toggles) and closes the menu.
            stage.clearCalls()
            keyClick(Qt.Key_Return)
            tryCompare(menu, "opened", false)
            compare(stage.commands("script-binding"), ["script-binding stats/display-stats-toggle"])
        }

        // In the speed menu, which opens above its button, Up goes to the bottom entry first; Return
        // sets the rate of the entry the keys are on and closes the menu.
        function test_speedKeys() {
            stage.report("speed", 2.0)
            const button = createTemporaryObject(speedComponent, scene)
            const menu = openMenu(button, "speedMenu")
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            compare(keyboardEntry(menu).text, "1.0x")
            stage.clearCalls()
            keyClick(Qt.Key_Return)
            tryCompare(menu, "opened", false)
            compare(stage.lastWrite("speed"), "1")
        }

        // Each menu lists its entries in the order they are declared, the track entries in the
        // player's order, as the program's window makes the buttons: in the background.
        function test_drawnOrder_data() {
            const subtitles = [track(3, "sub", "English", "eng", true, false), track(4, "sub", "Japanese", "jpn", true, true)]
            const audio = [track(1, "audio", "Japanese", "jpn", true), track(2, "audio", "English", "eng", false)]
            const danmu = [{ title: "Off", state: 2, selected: false, count: 0, type: 0 },
                           { title: "Dandan", state: 2, selected: true, count: 12, type: 2 },
                           { title: "Emby", state: 2, selected: false, count: 3, type: 1 }]
            return [
                { tag: "subtitle", component: subtitleComponent, tracks: subtitles, menu: "subtitleMenu",
                  order: ["subtitleHeader", "Off", "English", "Japanese", "Server sub", "subtitleSeparator", "addSubtitleItem"] },
                { tag: "audio", component: audioComponent, tracks: audio, menu: "audioMenu",
                  order: ["audioHeader", "Off", "Japanese", "English"] },
                { tag: "danmaku", component: loadedDanmuComponent, danmu: danmu, menu: "danmuMenu",
                  order: ["danmuHeader", "Off", "Dandan", "Emby", "danmuSeparator", "toggleVisibleItem", "searchItem", "localFileItem"] },
                { tag: "speed", component: speedComponent, menu: "speedMenu",
                  order: ["speedItem0", "speedItem1", "speedItem2", "speedItem3", "speedItem4", "speedItem5", "speedItem6", "speedItem7"] },
                { tag: "settings", component: settingsComponent, menu: "settingsMenu",
                  order: ["settingsHeader", "Scaling Mode", "Anime4K", "skipIntroOutroItem", "subtitleSettingsItem",
                          "danmuSettingsItem", "statsItem"] },
                { tag: "scaling mode", component: settingsComponent, menu: "settingsMenu", sub: "Scaling Mode", subMenu: "scalingMenu",
                  order: ["Fit Screen", "Stretch", "Crop"] },
                { tag: "Anime4K", component: settingsComponent, menu: "settingsMenu", sub: "Anime4K", subMenu: "anime4kMenu",
                  order: ["关闭", "Mode A (HQ)", "Mode B (HQ)", "Mode C (HQ)", "Mode A+A (HQ)", "Mode B+B (HQ)",
                          "Mode C+A (HQ)", "anime4kSeparator", "Mode A (Fast)", "Mode B (Fast)", "Mode C (Fast)",
                          "Mode A+A (Fast)", "Mode B+B (Fast)", "Mode C+A (Fast)"] }
            ]
        }
        function test_drawnOrder(data) {
            failOnWarning(/stack/)
            stage.reportTracks(data.tracks || [])
            scene.danmuTracks = data.danmu || []
            backgroundLoader.sourceComponent = data.component
            tryCompare(backgroundLoader, "status", Loader.Ready)
            let menu = openMenu(backgroundLoader.item, data.menu)
            if (data.sub) {
                clickEntry(menu, data.sub)
                menu = findChild(backgroundLoader.item, data.subMenu)
                tryCompare(menu, "opened", true)
                waitForRendering(menu.contentItem)
            }
            compare(drawnOrder(menu), data.order)
            backgroundLoader.sourceComponent = undefined
        }
    }
}
