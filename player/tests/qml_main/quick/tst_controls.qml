import QtQuick
import QtTest
import Zelvo.Fluent
import "../../../qml"

// The controls overlay and its seek bar against a stand-in player and main window.
Item {
    id: scene
    width: 1280
    height: 720

    QtObject {
        id: player
        property int position: 0
        property int duration: 0
        property int bufferPos: 0
        property int bufferSpeed: 0
        property int seekingPosition: -1
        property bool paused: false
        property bool loading: false
        property double speed: 1.0
        property int volume: 50
        property int originalSpeedUp: -1
        property string errorMessage: ""
        property var episodes: []
        property var item: ({
            getTitle: function() { return "Title" },
            getSubtitle: function() { return "Subtitle" },
            chapters: [],
            isInvalidChapters: false
        })
        property int pauseToggles: 0
        property var seeks: []
        property var cursor: []
        function togglePause() { pauseToggles += 1 }
        function setVolume(v) { volume = v }
        function setCursorVisible(v) { cursor = cursor.concat([v]) }
        function seekTo(s) { seeks = seeks.concat([s]) }
        function setSeekingPosition(p) { seekingPosition = p }
    }

    QtObject {
        id: mainWindow
        property bool isFullscreen: false
        function enterFullscreen() { isFullscreen = true }
        function exitFullscreen() { isFullscreen = false }
    }

    Component {
        id: controlsComponent
        PlayerControls {
            width: scene.width
            height: scene.height
        }
    }

    TestCase {
        name: "PlayerControls"
        when: windowShown

        property var controls: null

        function init() {
            FluTheme.animationEnabled = false
            player.pauseToggles = 0
            player.volume = 50
            player.seeks = []
            player.seekingPosition = -1
            player.duration = 0
            player.position = 0
            player.bufferPos = 0
            player.errorMessage = ""
            mainWindow.isFullscreen = false
            controls = createTemporaryObject(controlsComponent, scene)
            verify(controls)
        }

        function test_labelTime_data() {
            return [
                { tag: "hours shown from one hour of duration", pos: 3725, dur: 7200, text: "1:02:05" },
                { tag: "minutes and seconds below an hour", pos: 65, dur: 3599, text: "01:05" },
                { tag: "hours dropped with a short duration", pos: 3725, dur: 1800, text: "02:05" },
                { tag: "negative time counts its magnitude", pos: -5, dur: 100, text: "00:05" },
                { tag: "fractions are cut", pos: 59.9, dur: 60, text: "00:59" },
                { tag: "exactly one hour of duration", pos: 0, dur: 3600, text: "0:00:00" }
            ]
        }
        function test_labelTime(data) {
            compare(controls.labelTime(data.pos, data.dur), data.text)
        }

        function test_readableFileSize_data() {
            return [
                { tag: "nothing", size: 0, text: "0B" },
                { tag: "negative", size: -1, text: "0B" },
                { tag: "bytes", size: 512, text: "512 B" },
                { tag: "one kilobyte", size: 1024, text: "1 KB" },
                { tag: "one and a half", size: 1536, text: "1.5 KB" },
                { tag: "rounds up but stays in its unit", size: 1048575, text: "1024 KB" },
                { tag: "one megabyte", size: 1048576, text: "1 MB" },
                { tag: "2.4 MB", size: 2.4 * 1048576, text: "2.4 MB" }
            ]
        }
        function test_readableFileSize(data) {
            compare(controls.readableFileSize(data.size), data.text)
        }

        // Right after start the controls fade out, without the mouse ever seen.
        function test_hidesAtStart() {
            tryVerify(function() { return findChild(controls, "controls").state === "hide" }, 400)
        }

        function test_stayShownWhileSeekingOrOnError_data() {
            return [
                { tag: "seek drag", seeking: 30, error: "" },
                { tag: "error", seeking: -1, error: "Load Fail" }
            ]
        }
        function test_stayShownWhileSeekingOrOnError(data) {
            player.seekingPosition = data.seeking
            player.errorMessage = data.error
            tryCompare(findChild(controls, "controls"), "state", "show", 400)
            wait(300)
            compare(findChild(controls, "controls").state, "show")
        }

        // Resting in the bottom 128 px keeps the controls; resting above hides them 3 s after the
        // last move, and the cursor with them while the mouse is over the window.
        function test_restingPointer() {
            const group = findChild(controls, "controls")
            tryCompare(group, "state", "hide", 400)
            player.cursor = []
            mouseMove(controls, 400, 720 - 60)
            tryCompare(group, "state", "show", 400)
            compare(player.cursor, [true])
            wait(3400)
            compare(group.state, "show")

            mouseMove(controls, 400, 300)
            wait(2500)
            compare(group.state, "show")
            tryCompare(group, "state", "hide", 1200)
            compare(player.cursor, [true, false])
        }

        function test_wheel_data() {
            return [
                { tag: "up near the top stops at 100", volume: 98, dy: 120, result: 100 },
                { tag: "down near the bottom stops at 0", volume: 2, dy: -120, result: 0 },
                { tag: "up by four", volume: 50, dy: 120, result: 54 },
                { tag: "no vertical turn", volume: 50, dy: 0, result: 50 }
            ]
        }
        function test_wheel(data) {
            player.volume = data.volume
            mouseWheel(controls, 400, 300, 0, data.dy)
            compare(player.volume, data.result)
        }

        function test_wheelWithModifierIgnored() {
            player.volume = 50
            mouseWheel(controls, 400, 300, 0, 120, Qt.NoButton, Qt.ControlModifier)
            compare(player.volume, 50)
        }

        // A click pauses 300 ms later; a double click toggles full screen and never pauses.
        function test_clickAndDoubleClick() {
            mouseClick(controls, 400, 300)
            compare(player.pauseToggles, 0)
            tryCompare(player, "pauseToggles", 1, 1000)

            mouseDoubleClickSequence(controls, 400, 300)
            compare(mainWindow.isFullscreen, true)
            wait(500)
            compare(player.pauseToggles, 1)
        }

        function test_clicksOutsideThePicture_data() {
            return [
                { tag: "title bar strip", y: 10 },
                { tag: "bottom panel", y: 720 - 60 }
            ]
        }
        function test_clicksOutsideThePicture(data) {
            mouseClick(controls, 400, data.y)
            wait(500)
            compare(player.pauseToggles, 0)
        }

        function test_seekBarFollowsAndSeeks() {
            player.duration = 100
            player.position = 40
            player.bufferPos = 150
            const slider = findChild(controls, "seekSlider")
            compare(slider.to, 100)
            compare(slider.value, 40)
            // A buffered position past the end fills the track only to the end.
            compare(slider.secondaryValue, 100)

            // Click on the track: seek to the clicked second on release, then follow playback.
            const x = slider.leftPadding + slider.handleWidth / 2 + (slider.availableWidth - slider.handleWidth) * 0.75
            mouseClick(slider, x, slider.height / 2)
            compare(player.seeks, [75])
            compare(player.seekingPosition, -1)
        }

        function test_seekBarWithoutDuration() {
            const slider = findChild(controls, "seekSlider")
            compare(slider.from, 0)
            compare(slider.to, 1)
            compare(slider.value, 0)
        }

        function test_chapterDots_data() {
            return [
                { tag: "inside the item", start: 50, duration: 100, invalid: false, dot: true },
                { tag: "at the start", start: 0, duration: 100, invalid: false, dot: false },
                { tag: "at the end", start: 100, duration: 100, invalid: false, dot: false },
                { tag: "after the end", start: 120, duration: 100, invalid: false, dot: false },
                { tag: "duration not known yet", start: 1, duration: 0, invalid: false, dot: false },
                { tag: "list marked invalid", start: 50, duration: 100, invalid: true, dot: false }
            ]
        }
        function test_chapterDots(data) {
            const saved = player.item
            player.item = {
                getTitle: function() { return "Title" },
                getSubtitle: function() { return "" },
                chapters: [{ name: "Part", startPositionTicks: data.start * 10000000 }],
                isInvalidChapters: data.invalid
            }
            player.duration = data.duration
            player.position = 10
            const slider = findChild(controls, "seekSlider")
            const dot = findChild(slider, "chapterDot")
            compare(dot !== null && dot.visible, data.dot)
            if (data.dot) {
                // The dot's centre is where the handle's centre would be at that time.
                const centre = slider.leftPadding + slider.handleWidth / 2
                               + (slider.availableWidth - slider.handleWidth) * data.start / data.duration
                fuzzyCompare(dot.x + dot.width / 2, centre, 0.5)
                mouseClick(dot, 4, 4)
                compare(player.seeks, [data.start])
            }
            player.item = saved
        }

        // The chapters of a real item reach the seek bar: one dot for the chapter inside the item.
        function test_chapterDotsOfAServerItem() {
            const saved = player.item
            player.item = serverItem
            player.duration = 120
            const slider = findChild(controls, "seekSlider")
            const shown = []
            for (let i = 0; i < slider.children.length; ++i) {
                const child = slider.children[i]
                if (child.objectName === "chapterDot" && child.visible)
                    shown.push(child.modelData.name)
            }
            compare(shown, ["Part B"])
            player.item = saved
        }

        function test_seekBarKeysDoNothing() {
            player.duration = 100
            player.position = 40
            const slider = findChild(controls, "seekSlider")
            slider.forceActiveFocus()
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Left)
            compare(slider.value, 40)
            compare(player.seeks, [])
        }
    }
}
