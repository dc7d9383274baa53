import QtQuick
import QtTest
import Zelvo.Fluent
import "../../../qml"

// The subtitle settings dialog against a stand-in player that records the setters it is called with.
Item {
    id: scene
    width: 400
    height: 300

    QtObject {
        id: standIn
        property string subFont: "Noto Sans"
        property double subDelay: 0.5
        property double secondarySubDelay: -2.0
        property int subFontSize: 40
        property int subPos: 100
        property int secondarySubPos: 10
        property int subBorderSize: 3
        property int subShadowOffset: 1
        property double subScale: 1.04
        property bool subBold: false
        property string subAssOverride: "scale"
        property string secondarySubAssOverride: ""
        // A libmpv with the secondary subtitle's settings unless a test says otherwise.
        property bool secondarySubDelayAvailable: true
        property bool secondarySubPosAvailable: true
        property bool secondarySubAssOverrideAvailable: true
        property var calls: []
        property int reports: 0
        function getAvailableFonts() { return ["Arial", "Noto Sans"] }
        function setSubFont(v) { calls = calls.concat([["font", v]]) }
        function setSubDelay(v) { calls = calls.concat([["delay", v]]) }
        function setSecondarySubDelay(v) { calls = calls.concat([["secondaryDelay", v]]) }
        function setSecondarySubPos(v) { calls = calls.concat([["secondaryPos", v]]) }
        function setSubAssOverride(v) { calls = calls.concat([["ass", v]]) }
        function setSecondarySubAssOverride(v) { calls = calls.concat([["secondaryAss", v]]) }
        function updateSubtitleStyleConfig() { reports += 1 }
    }

    Component {
        id: dialogComponent
        SubtitleSettings {}
    }

    TestCase {
        name: "SubtitleSettings"
        when: windowShown

        property var dialog: null

        function find(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const hit = find(item.children[i], name)
                if (hit)
                    return hit
            }
            return null
        }
        function child(name) { return find(dialog.contentItem, name) }

        function init() {
            FluTheme.animationEnabled = false
            standIn.calls = []
            standIn.reports = 0
            standIn.secondarySubDelayAvailable = true
            standIn.secondarySubPosAvailable = true
            standIn.secondarySubAssOverrideAvailable = true
            dialog = dialogComponent.createObject(null, { argument: { player: standIn } })
            dialog.show()
            tryVerify(function() { return child("delayBox") !== null })
        }
        function cleanup() {
            if (dialog)
                dialog.destroy()
            dialog = null
        }

        function test_slotRows_data() {
            return [
                { tag: "slot 1", primary: true, delay: "0.5s", ass: "Scale", position: 100,
                  shown: ["fontRow", "delayRow", "sizeRow", "positionRow", "borderRow", "shadowRow", "scaleRow", "boldRow", "assRow"] },
                { tag: "slot 2", primary: false, delay: "-2.0s", ass: "Scale", position: 10,
                  shown: ["delayRow", "positionRow", "assRow"] }
            ]
        }
        function test_slotRows(data) {
            compare(dialog.isPrimarySub, true)   // every opening starts at slot 1
            dialog.isPrimarySub = data.primary
            for (const row of ["fontRow", "delayRow", "sizeRow", "positionRow", "borderRow", "shadowRow", "scaleRow", "boldRow", "assRow"])
                compare(child(row).visible, data.shown.indexOf(row) >= 0, row)
            compare(child("delayBox").displayText, data.delay)
            compare(child("positionSlider").value, data.position)
            // An empty engine value leaves the box as it was.
            compare(child("assBox").currentText, data.ass)
            compare(child("scaleLabel").text, "1.0x")
        }

        // The secondary subtitle's timing, position and styles need a libmpv that has them: on one
        // without them (libmpv 0.35) slot 2 shows them disabled with the reason, and a click on the
        // position changes nothing; on one with them they work. Slot 1 always works.
        function test_secondaryRowsNeedTheirLibmpv_data() {
            return [ { tag: "libmpv without them", available: false },
                     { tag: "libmpv with them", available: true } ]
        }
        function test_secondaryRowsNeedTheirLibmpv(data) {
            standIn.secondarySubDelayAvailable = data.available
            standIn.secondarySubPosAvailable = data.available
            standIn.secondarySubAssOverrideAvailable = data.available
            const rows = [["delayRow", "delayBox"], ["positionRow", "positionSlider"], ["assRow", "assBox"]]
            mouseClick(child("slotSegment2"))
            compare(dialog.isPrimarySub, false)
            for (const [row, control] of rows) {
                compare(child(control).enabled, data.available, control)
                const note = find(child(row), "note")
                compare(note.visible, !data.available, row)
                if (!data.available)
                    compare(note.text, "Not available with this libmpv")
            }
            const slider = child("positionSlider")
            mouseClick(slider, slider.width * 0.8, slider.height / 2)
            compare(standIn.calls.length, data.available ? 1 : 0)
            if (data.available)
                compare(standIn.calls[0][0], "secondaryPos")
            else
                compare(slider.value, 10)

            mouseClick(child("slotSegment1"))
            compare(dialog.isPrimarySub, true)
            for (const [row, control] of rows) {
                verify(child(control).enabled, control)
                compare(find(child(row), "note").visible, false, row)
            }
        }

        function test_delayStep_data() {
            return [
                { tag: "slot 1 up", primary: true, up: true, call: ["delay", 0.6] },
                { tag: "slot 1 down", primary: true, up: false, call: ["delay", 0.4] },
                { tag: "slot 2 up", primary: false, up: true, call: ["secondaryDelay", -1.9] }
            ]
        }
        function test_delayStep(data) {
            dialog.isPrimarySub = data.primary
            const box = child("delayBox")
            if (data.up)
                box.increase()
            else
                box.decrease()
            box.valueModified()
            compare(standIn.calls.length, 1)
            compare(standIn.calls[0][0], data.call[0])
            fuzzyCompare(standIn.calls[0][1], data.call[1], 1e-9)
        }

        function test_typedDelay_data() {
            return [
                { tag: "seconds with suffix", text: "2.5s", value: 25 },
                { tag: "negative without suffix", text: "-0.3", value: -3 },
                { tag: "above the range", text: "5000", value: 36000 },
                { tag: "below the range", text: "-5000.0s", value: -36000 }
            ]
        }
        function test_typedDelay(data) {
            compare(child("delayBox").valueFromText(data.text, Qt.locale()), data.value)
        }

        function test_closeReportsStyle() {
            dialog.close()
            compare(standIn.reports, 1)
            dialog = null
        }
    }
}
