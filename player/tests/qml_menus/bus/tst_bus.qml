import QtQuick
import QtTest
import Zelvo.Fluent
import MpvPlayer
import "../../../qml"

// What a screen reader reads of the player's controls from the accessibility bus (`bus`, read out
// of process), with the player they are made with (`stage`: a scripted libmpv and the loopback
// media server): every control of the row named, the sliders with their range, the current and
// the unavailable entries of a menu, the disabled rows of the subtitle settings with their reason,
// and nothing of the controls once they have faded out.
Item {
    id: scene
    width: 1280
    height: 720

    property MpvPlayer player: null

    QtObject {
        id: mainWindowStandIn
        property bool isFullscreen: false
        function enterFullscreen() { isFullscreen = true }
        function exitFullscreen() { isFullscreen = false }
    }

    Component {
        id: controlsComponent
        PlayerControls {
            width: scene.width
            height: scene.height
            player: scene.player
            mainWindow: mainWindowStandIn
        }
    }

    // A player of a libmpv without the secondary subtitle's timing, position and styles.
    QtObject {
        id: olderLibmpv
        property string subFont: "Noto Sans"
        property double subDelay: 0.5
        property double secondarySubDelay: 0
        property int subFontSize: 40
        property int subPos: 100
        property int secondarySubPos: 10
        property int subBorderSize: 3
        property int subShadowOffset: 1
        property double subScale: 1.0
        property bool subBold: false
        property string subAssOverride: "scale"
        property string secondarySubAssOverride: ""
        property bool secondarySubDelayAvailable: false
        property bool secondarySubPosAvailable: false
        property bool secondarySubAssOverrideAvailable: false
        function getAvailableFonts() { return ["Arial", "Noto Sans"] }
        function updateSubtitleStyleConfig() { }
    }
    Component {
        id: subtitleSettingsComponent
        SubtitleSettings {}
    }

    TestCase {
        name: "PlayerBus"
        when: windowShown

        property var controls: null

        function find(node, match) {
            if (match(node))
                return node
            for (let i = 0; i < node.children.length; ++i) {
                const hit = find(node.children[i], match)
                if (hit)
                    return hit
            }
            return null
        }
        function node(tree, role, name) {
            return find(tree, n => n.role === role && n.name === name)
        }
        function showing(n) { return n !== null && n.states.indexOf("showing") >= 0 }
        function enabled(n) { return n !== null && n.states.indexOf("enabled") >= 0 && n.states.indexOf("sensitive") >= 0 }

        // libmpv's entry of a track.
        function track(id, type, title, selected, secondary) {
            const entry = { id: id, type: type, title: title, selected: selected === true }
            if (type === "sub" && selected === true)
                entry["main-selection"] = secondary === true ? 1 : 0
            return entry
        }

        // The controls of an episode of a series with three episodes, 12:34 into its 1:30:00, the
        // volume at 50, one audio track and two subtitles (English in slot 1), shown: the pointer
        // rests over the bottom of the picture.
        function showControls() {
            scene.player = stage.player({ episodes: [1, 2, 3] })
            stage.report("volume", 50)
            stage.report("duration", 5400)
            stage.report("time-pos", 754)
            stage.reportTracks([track(1, "audio", "Japanese", true), track(3, "sub", "English", true, false),
                                track(4, "sub", "Signs", false)])
            controls = createTemporaryObject(controlsComponent, scene)
            verify(controls)
            tryVerify(() => scene.player.episodes.length === 3, 10000, "the episode list comes")
            mouseMove(controls, 400, 720 - 60)
            tryCompare(findChild(controls, "controls"), "state", "show", 2000)
        }

        function init() {
            FluTheme.animationEnabled = false
            stage.showPointer()
            verify(bus.inDesktop(), "runs in the test desktop")
        }
        function cleanup() {
            stage.endPlayers()
            FluTheme.darkMode = FluThemeType.Light
        }

        // Every control of the row has a name and its role; the menus' buttons say they open one.
        function test_controlRowIsNamed() {
            showControls()
            const tree = bus.waitForShowing("push button", "Pause")
            verify(tree.children !== undefined, bus.dump())
            const expected = [
                ["push button", "Previous episode"], ["push button", "Pause"], ["push button", "Next episode"],
                ["push button", "Mute"], ["slider", "Volume"], ["push button", "Playlist"],
                ["push button", "Full screen"], ["slider", "Playback position"]
            ]
            for (const [role, name] of expected)
                verify(showing(node(tree, role, name)), role + " \"" + name + "\" on the bus:\n" + bus.dump())
            for (const name of ["Speed", "Audio", "Subtitle", "Danmaku", "Settings"]) {
                const button = find(tree, n => n.name === name && n.role.indexOf("button") >= 0)
                verify(showing(button), "button \"" + name + "\" on the bus:\n" + bus.dump())
            }
            compare(find(tree, n => n.name === "Speed").description, "1.0x")
            // Nothing of the row a user acts on is nameless.
            const nameless = find(tree, n => (n.role === "push button" || n.role === "slider") && n.name === "" && showing(n))
            verify(nameless === null, "a nameless control:\n" + bus.dump())
        }

        // The sliders tell their whole range: the position over the item's length, the volume 0..100.
        function test_slidersTellTheirRange() {
            showControls()
            const tree = bus.waitForShowing("slider", "Playback position")
            const position = node(tree, "slider", "Playback position")
            verify(position, bus.dump())
            compare(position.value, 754)
            compare(position.minimum, 0)
            compare(position.maximum, 5400)
            compare(position.description, "0:12:34 / 1:30:00")
            const volume = node(tree, "slider", "Volume")
            verify(volume, bus.dump())
            compare(volume.value, 50)
            compare(volume.minimum, 0)
            compare(volume.maximum, 100)
        }

        // Faded out, the controls are no longer there for a screen reader either.
        function test_fadedControlsAreNotShowing() {
            showControls()
            verify(showing(node(bus.waitForShowing("push button", "Pause"), "push button", "Pause")), bus.dump())
            mouseMove(controls, 400, 300)
            const group = findChild(controls, "controls")
            tryCompare(group, "state", "hide", 6000)
            tryCompare(group, "opacity", 0, 2000)
            const tree = bus.tree()
            verify(tree.children !== undefined, bus.dump())
            for (const [role, name] of [["push button", "Pause"], ["slider", "Volume"], ["slider", "Playback position"],
                                        ["push button", "Full screen"]]) {
                const control = node(tree, role, name)
                verify(control !== null, role + " \"" + name + "\" is still in the tree:\n" + bus.dump())
                verify(!showing(control), role + " \"" + name + "\" is faded out but showing:\n" + bus.dump())
            }
        }

        // In the subtitle menu the entries are named by their tracks and the current one is
        // checked; while slot 2 is edited, the track of slot 1 is unavailable and says why, and
        // Off stays available.
        function test_subtitleMenuSlot2() {
            showControls()
            const button = findChild(controls, "subtitleIconButton")
            mouseClick(button)
            const menu = findChild(controls, "subtitleMenu")
            tryCompare(menu, "opened", true)
            let tree = bus.waitForShowing("menu item", "English")
            verify(node(tree, "menu item", "English").states.indexOf("checked") >= 0, bus.dump())
            verify(enabled(node(tree, "menu item", "English")), bus.dump())

            mouseClick(findChild(menu.contentItem, "slotSegment2"))
            tryCompare(findChild(menu.contentItem, "slotSwitch"), "primary", false)
            tree = bus.waitForShowing("radio button", "Subtitle 2")
            verify(node(tree, "radio button", "Subtitle 2").states.indexOf("checked") >= 0, bus.dump())
            const english = node(tree, "menu item", "English")
            verify(showing(english), bus.dump())
            verify(!enabled(english), "the track of slot 1 reads as available:\n" + bus.dump())
            compare(english.description, "Shown as subtitle 1")
            verify(enabled(node(tree, "menu item", "Signs")), bus.dump())
            verify(enabled(node(tree, "menu item", "Off")), bus.dump())
            verify(showing(node(tree, "menu item", "Add Subtitle")), bus.dump())
            waitForRendering(menu.contentItem)
            verify(bus.screenshot("subtitle-menu-slot2") !== "")
        }

        // The keys in the settings menu: the entry the bus says has the focus is the one drawn
        // highlighted, with its focus ring (in the screenshots of both themes too).
        function test_settingsMenuByKeys_data() {
            return [ { tag: "dark", dark: true }, { tag: "light", dark: false } ]
        }
        function test_settingsMenuByKeys(data) {
            FluTheme.darkMode = data.dark ? FluThemeType.Dark : FluThemeType.Light
            showControls()
            mouseClick(findChild(controls, "settingsIconButton"))
            const menu = findChild(controls, "settingsMenu")
            tryCompare(menu, "opened", true)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            const focused = n => n.states.indexOf("focused") >= 0
            const tree = bus.waitForShowing("menu item", "Anime4K")
            const read = find(tree, n => n.role === "menu item" && focused(n))
            verify(read !== null, "no menu entry focused on the bus:\n" + bus.dump())
            compare(read.name, "Anime4K")
            let drawn = null
            for (let i = 0; i < menu.count; ++i) {
                if (menu.itemAt(i).highlighted)
                    drawn = menu.itemAt(i)
            }
            verify(drawn !== null, "no entry is drawn highlighted")
            compare(drawn.text, "Anime4K")
            verify(findChild(drawn, "focusRing").visible, "the focused entry shows no focus ring")
            waitForRendering(menu.contentItem)
            verify(bus.screenshot("settings-menu-keys-" + (FluTheme.dark ? "dark" : "light")) !== "")
            keyClick(Qt.Key_Escape)
            tryCompare(menu, "opened", false)
        }

        // The subtitle settings of slot 2 with an older libmpv: the rows it cannot set are read as
        // disabled with the reason the note under them gives; in slot 1 they are available.
        function test_subtitleSettingsSlot2() {
            const dialog = subtitleSettingsComponent.createObject(null, { argument: { player: olderLibmpv } })
            dialog.show()
            let tree = bus.waitForShowing("spin button", "Subtitle Sync")
            const rows = [["spin button", "Subtitle Sync"], ["slider", "Subtitle Position"],
                          ["combo box", "Force Override ASS/SSA Subtitles"]]
            for (const [role, name] of rows)
                verify(enabled(node(tree, role, name)), role + " \"" + name + "\" in slot 1:\n" + bus.dump())
            for (const [role, name] of [["slider", "Subtitle Size"], ["slider", "Subtitle Border"],
                                        ["slider", "Subtitle Shadow Offset"], ["slider", "Subtitle Scale"],
                                        ["check box", "Bold"], ["combo box", "Subtitle Font"]])
                verify(node(tree, role, name) !== null, role + " \"" + name + "\" in slot 1:\n" + bus.dump())
            const size = node(tree, "slider", "Subtitle Size")
            compare(size.minimum, 1)
            compare(size.maximum, 100)

            dialog.isPrimarySub = false
            tree = bus.waitForShowing("radio button", "Subtitle 2")
            for (const [role, name] of rows) {
                const control = node(tree, role, name)
                verify(showing(control), role + " \"" + name + "\" in slot 2:\n" + bus.dump())
                verify(!enabled(control), role + " \"" + name + "\" is disabled on screen but read as enabled:\n" + bus.dump())
                compare(control.description, "Not available with this libmpv", name)
            }
            verify(bus.screenshot("subtitle-settings-slot2") !== "")
            dialog.destroy()
        }
    }
}
