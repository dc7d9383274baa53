import QtQuick
import QtTest
import Zelvo.Fluent
import MpvPlayer
import "../../../qml"

// The controls overlay and its seek bar with the player they are made with: its session follows a
// scripted libmpv (the test reports the values libmpv would) and asks the loopback media server
// (`stage`, tests/playerstage); the main window is a stand-in.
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

    TestCase {
        name: "PlayerControls"
        when: windowShown

        property var controls: null

        // libmpv's position and duration (seconds) and the end of its cache.
        function play(position, duration, buffered) {
            stage.report("duration", duration)
            stage.report("time-pos", position)
            stage.report("demuxer-cache-time", buffered === undefined ? 0 : buffered)
        }

        // The seeks the session asked libmpv for (seconds).
        function seeks() {
            return stage.writes().filter(w => w.startsWith("time-pos=")).map(w => Number(w.substring(9)))
        }

        function pauseToggles() {
            return stage.writes().filter(w => w.startsWith("pause=")).length
        }

        function make(setup) {
            scene.player = stage.player(setup || {})
            stage.report("volume", 50)
            stage.clearCalls()
            controls = createTemporaryObject(controlsComponent, scene)
            verify(controls)
        }

        function init() {
            FluTheme.animationEnabled = false
            mainWindowStandIn.isFullscreen = false
            stage.showPointer()
            make()
        }

        // No session of this test asks the server during the next one.
        function cleanup() {
            stage.endPlayers()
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
            scene.player.seekingPosition = data.seeking
            if (data.error !== "")
                stage.failWith(data.error)
            tryCompare(findChild(controls, "controls"), "state", "show", 400)
            wait(300)
            compare(findChild(controls, "controls").state, "show")
        }

        // Resting in the bottom 128 px keeps the controls; resting above hides them 3 s after the
        // last move, and the cursor with them while the mouse is over the window.
        function test_restingPointer() {
            const group = findChild(controls, "controls")
            tryCompare(group, "state", "hide", 400)
            mouseMove(controls, 400, 720 - 60)
            tryCompare(group, "state", "show", 400)
            compare(stage.pointerHidden(), false)
            wait(3400)
            compare(group.state, "show")

            mouseMove(controls, 400, 300)
            wait(2500)
            compare(group.state, "show")
            tryCompare(group, "state", "hide", 1200)
            compare(stage.pointerHidden(), true)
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
            stage.report("volume", data.volume)
            mouseWheel(controls, 400, 300, 0, data.dy)
            compare(stage.lastWrite("volume"), data.dy === 0 ? "" : String(data.result))
        }

        function test_wheelWithModifierIgnored() {
            mouseWheel(controls, 400, 300, 0, 120, Qt.NoButton, Qt.ControlModifier)
            compare(stage.lastWrite("volume"), "")
        }

        // A click pauses 300 ms later; a double click toggles full screen and never pauses.
        function test_clickAndDoubleClick() {
            mouseClick(controls, 400, 300)
            compare(pauseToggles(), 0)
            tryVerify(() => pauseToggles() === 1, 1000)

            mouseDoubleClickSequence(controls, 400, 300)
            compare(mainWindowStandIn.isFullscreen, true)
            wait(500)
            compare(pauseToggles(), 1)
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
            compare(pauseToggles(), 0)
        }

        function test_seekBarFollowsAndSeeks() {
            play(40, 100, 150)
            const slider = findChild(controls, "seekSlider")
            compare(slider.to, 100)
            compare(slider.value, 40)
            // A buffered position past the end fills the track only to the end.
            compare(slider.secondaryValue, 100)

            // Click on the track: seek to the clicked second on release, then follow playback.
            const x = slider.leftPadding + slider.handleWidth / 2 + (slider.availableWidth - slider.handleWidth) * 0.75
            mouseClick(slider, x, slider.height / 2)
            compare(seeks(), [75])
            compare(scene.player.seekingPosition, -1)
        }

        function test_seekBarWithoutDuration() {
            const slider = findChild(controls, "seekSlider")
            compare(slider.from, 0)
            compare(slider.to, 1)
            compare(slider.value, 0)
        }

        // A dot for each chapter inside the item, where the handle would be at its time; a click on
        // it seeks there. A list the server made up (every 5 min, no pictures) shows none.
        function test_chapterDots_data() {
            const part = (start) => [{ Name: "Part", StartPositionTicks: start * 10000000, ImageTag: "t" }]
            const made = [0, 300, 600].map(s => ({ Name: "Chapter", StartPositionTicks: s * 10000000 }))
            return [
                { tag: "inside the item", chapters: part(50), duration: 100, dot: 50 },
                { tag: "one of two inside the item", duration: 120, dot: 60,
                  chapters: [{ Name: "Opening", StartPositionTicks: 0, ImageTag: "t0" },
                             { Name: "Part B", StartPositionTicks: 600000000, ImageTag: "t1" }] },
                { tag: "at the start", chapters: part(0), duration: 100 },
                { tag: "at the end", chapters: part(100), duration: 100 },
                { tag: "after the end", chapters: part(120), duration: 100 },
                { tag: "duration not known yet", chapters: part(1), duration: 0 },
                { tag: "list the server made up", chapters: made, runTime: 600, duration: 900 }
            ]
        }
        function test_chapterDots(data) {
            const item = { Chapters: data.chapters }
            if (data.runTime !== undefined)
                item.RunTimeTicks = data.runTime * 10000000
            make({ item: item })
            play(10, data.duration)
            const slider = findChild(controls, "seekSlider")
            const shown = []
            for (let i = 0; i < slider.children.length; ++i) {
                const child = slider.children[i]
                if (child.objectName === "chapterDot" && child.visible)
                    shown.push(child)
            }
            compare(shown.length, data.dot === undefined ? 0 : 1)
            if (data.dot === undefined)
                return
            const dot = shown[0]
            // The dot's centre is where the handle's centre would be at that time.
            const centre = slider.leftPadding + slider.handleWidth / 2
                           + (slider.availableWidth - slider.handleWidth) * data.dot / data.duration
            fuzzyCompare(dot.x + dot.width / 2, centre, 0.5)
            mouseClick(dot, 4, 4)
            compare(seeks(), [data.dot])
        }

        function test_seekBarKeysDoNothing() {
            play(40, 100)
            const slider = findChild(controls, "seekSlider")
            slider.forceActiveFocus()
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Left)
            compare(slider.value, 40)
            compare(seeks(), [])
        }
    }
}
