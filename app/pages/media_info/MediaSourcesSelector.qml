pragma ComponentBehavior: Bound
import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The rows where the user chooses what to play: address (only with more than one), version,
// audio, subtitle and, while secondary subtitles are on, the secondary subtitle. Each row is a
// label in a shared column (as wide as the widest label in use, plus 12) and a drop-down. The
// choices live in the page's MediaSourceSelectorState; the menus report picks by position.
Column {
    id: control

    property var selector: null
    property bool enableSecondarySubtitle: false

    readonly property var _routing: selector ? selector.routingEntries : []
    readonly property var _sources: selector ? selector.sourceEntries : []
    readonly property var _audio: selector ? selector.audioEntries : []
    readonly property var _subtitles: selector ? selector.subtitleEntries : []
    readonly property var _secondary: selector ? selector.secondarySubtitleEntries : []
    readonly property bool _showRouting: _routing.length > 1

    spacing: 8
    visible: _sources.length > 0

    TextMetrics { id: versionLabel; font: FluTextStyle.Body; text: S.versionSelector }
    TextMetrics { id: videoLabel; font: FluTextStyle.Body; text: S.videoSelector }
    TextMetrics { id: audioLabel; font: FluTextStyle.Body; text: S.audioSelector }
    TextMetrics { id: subtitleLabel; font: FluTextStyle.Body; text: S.subtitleSelector }
    TextMetrics { id: routingLabel; font: FluTextStyle.Body; text: S.serverRoutingSelector }
    // Two lines: the wider of the two counts.
    TextMetrics { id: secondaryLabel1; font: FluTextStyle.Body; text: S.secondarySubtitleSelector.split("\n")[0] }
    TextMetrics { id: secondaryLabel2; font: FluTextStyle.Body; text: S.secondarySubtitleSelector.split("\n")[1] || "" }

    readonly property real labelWidth: {
        let widest = Math.max(versionLabel.advanceWidth, videoLabel.advanceWidth, audioLabel.advanceWidth,
                              subtitleLabel.advanceWidth)
        if (enableSecondarySubtitle)
            widest = Math.max(widest, secondaryLabel1.advanceWidth, secondaryLabel2.advanceWidth)
        if (_showRouting)
            widest = Math.max(widest, routingLabel.advanceWidth)
        return Math.ceil(widest) + 12
    }

    component SelectorRow: Row {
        id: row
        property string label
        property string anchorName
        property var entries: []
        property bool hasMenu: entries.length > 1
        property bool showSubtitle: true
        signal chosen(int index)
        width: control.width
        FluText {
            width: control.labelWidth
            anchors.verticalCenter: parent.verticalCenter
            text: row.label
        }
        SimpleMenuAnchor {
            objectName: row.anchorName
            width: row.width - control.labelWidth
            label: row.label.replace("\n", " ")
            entries: row.entries
            hasMenu: row.hasMenu
            showSubtitle: row.showSubtitle
            onChosen: (index) => row.chosen(index)
        }
    }

    SelectorRow {
        objectName: "routingRow"
        visible: control._showRouting
        label: S.serverRoutingSelector
        anchorName: "routingSelector"
        entries: control._routing
        showSubtitle: false
        onChosen: (index) => control.selector.chooseRouting(index)
    }
    SelectorRow {
        objectName: "versionRow"
        label: S.versionSelector
        anchorName: "versionSelector"
        entries: control._sources
        hasMenu: control._sources.length > 1
        onChosen: (index) => control.selector.chooseSource(index)
    }
    SelectorRow {
        objectName: "audioRow"
        visible: control._audio.length > 0
        label: S.audioSelector
        anchorName: "audioSelector"
        entries: control._audio
        hasMenu: control._audio.length > 1
        onChosen: (index) => control.selector.chooseAudio(index)
    }
    SelectorRow {
        objectName: "subtitleRow"
        visible: control._subtitles.length > 0
        label: S.subtitleSelector
        anchorName: "subtitleSelector"
        entries: control._subtitles
        hasMenu: control._subtitles.length > 1
        onChosen: (index) => control.selector.chooseSubtitle(index)
    }
    SelectorRow {
        objectName: "secondarySubtitleRow"
        visible: control.enableSecondarySubtitle && control._secondary.length > 0
        label: S.secondarySubtitleSelector
        anchorName: "secondarySubtitleSelector"
        entries: control._secondary
        hasMenu: control._secondary.length > 1
        onChosen: (index) => control.selector.chooseSecondarySubtitle(index)
    }
}
