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
        property var calls: []
        property int reports: 0
        function getAvailableFonts() { return ["Arial", "Noto Sans"] }
        function setSubFont(v) { calls = calls.concat([["font", v]]) }
        function setSubDelay(v) { calls = calls.concat([["delay", v]]) }
        function setSecondarySubDelay(v) { calls = calls.concat([["secondaryDelay", v]]) }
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
