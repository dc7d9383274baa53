import QtQuick
import QtTest
import Zelvo.Fluent
import "../../../qml"

// The control row's menus against a stand-in player: which entries they show and mark, and what they
// hand to the player.
Item {
    id: scene
    width: 800
    height: 600

    function track(id, title, subtitle, selected, secondarySelected) {
        return {
            id: id, selected: selected, secondarySelected: secondarySelected,
            getDisplayTitle: function() { return title },
            getDisplaySubtitle: function() { return subtitle }
        }
    }

    QtObject {
        id: player
        property double speed: 1.0
        property int volume: 40
        property var subtitleTracks: []
        property var audioTracks: []
        property var calls: []
        property var playerConfig: ({ danmuConfig: { enable: true } })
        property var item: ({ hasSeriesId: function() { return true } })
        property var previousEpisode: undefined
        property var nextEpisode: undefined
        property int videoAspect: 0
        property int anime4k: 0
        signal episodesChanged()
        function setVideoAspect(v) { calls = calls.concat([["aspect", v]]) }
        function setAnime4K(v) { calls = calls.concat([["anime4k", v]]) }
        function toggleStatsShown() { calls = calls.concat([["stats"]]) }
        function setSubtitleTrack(t) { calls = calls.concat([["primary", t.id]]) }
        function setSecondarySubtitleTrack(t) { calls = calls.concat([["secondary", t.id]]) }
        function setAudioTrack(t) { calls = calls.concat([["audio", t.id]]) }
        function setSpeed(s) { calls = calls.concat([["speed", s]]) }
        function setVolume(v) { calls = calls.concat([["volume", v]]); volume = v }
        function toggleMute() { calls = calls.concat([["mute"]]) }
        function getPreviousEpisode() { return previousEpisode }
        function getNextEpisode() { return nextEpisode }
        function skipPrevious() { calls = calls.concat([["previous"]]) }
        function skipNext() { calls = calls.concat([["next"]]) }
    }

    QtObject { id: mainWindow }

    Component { id: subtitleComponent; SubtitleButton { x: 380; y: 500 } }
    Component { id: audioComponent; AudioButton { x: 380; y: 500 } }
    Component { id: speedComponent; SpeedButton { x: 380; y: 500 } }
    Component { id: danmuComponent; DanmuButton { x: 380; y: 500 } }
    Component { id: settingsComponent; SettingsButton { x: 380; y: 500 } }
    Component { id: loadedDanmuComponent; DanmuButton { x: 380; y: 500; tracks: scene.danmuTracks; initialed: true } }
    Component { id: previousComponent; SkipPreviousButton {} }
    property var danmuTracks: []
    // The program's window makes its controls in the background, as this Loader does.
    Loader { id: backgroundLoader; asynchronous: true }
    Component { id: nextComponent; SkipNextButton {} }

    TestCase {
        name: "Menus"
        when: windowShown

        function init() {
            FluTheme.animationEnabled = false
            player.calls = []
            player.speed = 1.0
            player.subtitleTracks = []
            player.audioTracks = []
        }

        // Menu entries live in the menu's own item list, not under the button.
        function entry(menu, name) {
            for (let i = 0; i < menu.count; ++i) {
                if (menu.itemAt(i).objectName === name)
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
            const button = createTemporaryObject(data.component, scene)
            const menu = findChild(button, data.menu)
            verify(menu)
            compare(menu.topPadding, data.padding)
            compare(menu.bottomPadding, 2)
        }

        // Slot 1 marks `selected`, slot 2 `secondarySelected`; an engine track in the other slot is
        // disabled, the off entry never.
        function test_subtitleMarks_data() {
            return [
                { tag: "slot 1", primary: true, selected: [false, false, true, false], enabled: [true, true, true, false] },
                { tag: "slot 2", primary: false, selected: [false, false, false, true], enabled: [true, true, false, true] }
            ]
        }
        function test_subtitleMarks(data) {
            const button = createTemporaryObject(subtitleComponent, scene)
            verify(!button.visible)
            player.subtitleTracks = [track(-1, "Off", "", false, false), track(-1, "Server sub", "", false, false),
                                     track(3, "English", "srt", true, false), track(4, "Japanese", "", false, true)]
            verify(button.visible)
            const menu = openMenu(button, "subtitleMenu")
            button.isPrimarySub = data.primary
            for (let i = 0; i < 4; ++i) {
                const e = entry(menu, "subtitleTrack" + i)
                compare(e.selected, data.selected[i], "selected " + i)
                compare(e.enabled, data.enabled[i], "enabled " + i)
            }
            // Entries sit between the header and the separator, add entry last.
            compare(menu.itemAt(1).objectName, "subtitleTrack0")
            compare(menu.itemAt(menu.count - 1).objectName, "addSubtitleItem")
            verify(menu.opened)
        }

        function test_subtitleChoice_data() {
            return [
                { tag: "slot 1 takes a track", primary: true, index: 3, calls: [["primary", 4]] },
                { tag: "slot 2 takes a track", primary: false, index: 2, calls: [] },
                { tag: "slot 2 switched off", primary: false, index: 0, calls: [["secondary", -1]] },
                { tag: "entry gone from the list", primary: true, index: 7, calls: [] }
            ]
        }
        function test_subtitleChoice(data) {
            const button = createTemporaryObject(subtitleComponent, scene)
            player.subtitleTracks = [track(-1, "Off", "", false, false), track(-1, "Server sub", "", false, false),
                                     track(3, "English", "", true, false), track(4, "Japanese", "", false, false)]
            button.isPrimarySub = data.primary
            button.chooseTrack(data.index)
            compare(player.calls, data.calls)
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

        // Each menu lists its entries in the order they are declared, the track entries in the
        // player's order, as the program's window makes the buttons: in the background.
        function test_drawnOrder_data() {
            const tracks = [track(-1, "Off", "", false, false), track(-1, "Server sub", "", false, false),
                            track(3, "English", "srt", true, false), track(4, "Japanese", "", false, true)]
            const audio = [track(-1, "Off", "", false, false), track(1, "Japanese", "aac", true, false),
                           track(2, "English", "aac", false, false)]
            const danmu = [{ title: "Off", state: 2, selected: false, count: 0, type: 0 },
                           { title: "Dandan", state: 2, selected: true, count: 12, type: 2 },
                           { title: "Emby", state: 2, selected: false, count: 3, type: 1 }]
            return [
                { tag: "subtitle", component: subtitleComponent, subtitles: tracks, menu: "subtitleMenu",
                  order: ["subtitleHeader", "Off", "Server sub", "English", "Japanese", "subtitleSeparator", "addSubtitleItem"] },
                { tag: "audio", component: audioComponent, audio: audio, menu: "audioMenu",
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
            backgroundLoader.sourceComponent = undefined
            player.subtitleTracks = data.subtitles || []
            player.audioTracks = data.audio || []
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

        function test_subtitleSecondLine() {
            const button = createTemporaryObject(subtitleComponent, scene)
            player.subtitleTracks = [track(-1, "Off", "", false, false), track(2, "A very long title that has to wrap inside the menu", "ass", false, false)]
            const menu = openMenu(button, "subtitleMenu")
            compare(findChild(entry(menu, "subtitleTrack0"), "trackSubtitle").visible, false)
            compare(findChild(entry(menu, "subtitleTrack1"), "trackSubtitle").visible, true)
            compare(menu.width, 208)
        }

        function test_audioMenu() {
            const button = createTemporaryObject(audioComponent, scene)
            player.audioTracks = [track(-1, "Off", "", false, false)]
            verify(!button.visible)
            player.audioTracks = [track(-1, "Off", "", false, false), track(1, "Japanese", "aac", true, false)]
            verify(button.visible)
            const menu = openMenu(button, "audioMenu")
            compare(entry(menu, "audioTrack1").selected, true)
            compare(entry(menu, "audioTrack0").enabled, true)
            mouseClick(entry(menu, "audioTrack0"))
            compare(player.calls, [["audio", -1]])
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

        function test_speedMarks_data() {
            return [
                { tag: "normal rate", speed: 1.0, marked: 6, label: "1.0x" },
                { tag: "listed fast rate", speed: 2.0, marked: 3, label: "2.0x" },
                { tag: "rate outside the list", speed: 2.5, marked: -1, label: "2.5x" }
            ]
        }
        function test_speedMarks(data) {
            player.speed = data.speed
            const button = createTemporaryObject(speedComponent, scene)
            compare(findChild(button, "speedLabel").text, data.label)
            const menu = openMenu(button, "speedMenu")
            for (let i = 0; i < 8; ++i)
                compare(entry(menu, "speedItem" + i).selected, i === data.marked, "entry " + i)
            mouseClick(entry(menu, "speedItem4"))
            compare(player.calls, [["speed", 1.5]])
        }

        function test_episodeButtons() {
            player.previousEpisode = undefined
            player.nextEpisode = { id: "e2" }
            const previous = createTemporaryObject(previousComponent, scene)
            const next = createTemporaryObject(nextComponent, scene)
            verify(!previous.enabled)
            verify(next.enabled)
            // The state is a snapshot: it changes only with the player's signals.
            player.previousEpisode = { id: "e0" }
            verify(!previous.enabled)
            player.episodesChanged()
            verify(previous.enabled)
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

        function test_danmuButtonHiddenWhenSwitchedOff() {
            player.playerConfig = { danmuConfig: { enable: false } }
            const button = createTemporaryObject(danmuComponent, scene)
            verify(!button.visible)
            compare(button.implicitWidth, 0)
            player.playerConfig = { danmuConfig: { enable: true } }
        }
    }
}
