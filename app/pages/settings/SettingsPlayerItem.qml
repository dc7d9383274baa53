import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The player section: the settings of both players, the subtitle style section, mpv.conf and the
// player log.
SettingsExpander {
    id: section
    required property SettingsView settings
    required property SettingsPageState page
    readonly property SettingsValues values: settings.values

    objectName: "playerSection"
    iconSource: 0xE1C4
    title: S.player
    description: S.playerDescription

    function languages(names) {
        const labels = { off: S.off, def: S.def, chs: S.chineseSimplified, cht: S.chineseTraditional,
                         chi: S.chinese, eng: S.english, jpn: S.japanese, kor: S.korean, other: S.other }
        return names.map((name) => ({ value: name, label: labels[name] }))
    }

    MenuSettingsItem {
        objectName: "playerTypeRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.playerType
        description: S.playerTypeDescription
        entries: [{ value: 0, label: "Player 1" }, { value: 1, label: "Player 2", struck: true }]
        currentValue: section.values.playerType
        onChangeRequested: section.values.setPlayerType(requested)
    }
    MenuSettingsItem {
        objectName: "hwdecRow"
        visible: section.values.playerType === 0
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.hwdec
        description: S.hwdecDescription
        entries: [{ value: "auto", label: "auto" }, { value: "no", label: "no" },
                  { value: "d3d11va", label: "d3d11va" }, { value: "d3d11vaCopy", label: "d3d11va-copy" }]
        currentValue: section.values.hwdec
        onChangeRequested: section.values.setHwdec(requested)
    }
    MenuSettingsItem {
        objectName: "videoOutRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.vo
        description: S.voDescription
        entries: [{ value: "libmpv", label: "libmpv" }, { value: "gpu", label: "gpu" },
                  { value: "gpuNext", label: "gpu-next" }]
        currentValue: section.values.videoOut
        onChangeRequested: section.values.setVideoOut(requested)
    }
    SwitchSettingsItem {
        objectName: "hideWindowRow"
        visible: section.values.playerType === 0
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.hideWindowWhenPlaying
        description: S.hideWindowWhenPlayingDescription
        value: section.values.hideWindowWhenPlaying
        onChangeRequested: section.values.setHideWindowWhenPlaying(requested)
    }
    MenuSettingsItem {
        objectName: "audioLanguageRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.preferredAudioLanguage
        description: S.preferredAudioLanguageDescription
        entries: section.languages(["def", "chi", "eng", "jpn", "kor", "other"])
        currentValue: section.values.audioLanguage
        onChangeRequested: section.values.setAudioLanguage(requested)
    }
    MenuSettingsItem {
        objectName: "subtitleLanguageRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.preferredSubtitleLanguage
        description: S.preferredSubtitleLanguageDescription
        entries: section.languages(["def", "chs", "cht", "eng", "jpn", "kor", "other"])
        currentValue: section.values.subtitleLanguage
        onChangeRequested: section.values.setSubtitleLanguage(requested)
    }
    SwitchSettingsItem {
        objectName: "secondarySubtitleRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.secondarySubtitle
        description: S.secondarySubtitleDescription
        value: section.values.enableSecondarySubtitle
        onChangeRequested: section.values.setEnableSecondarySubtitle(requested)
    }
    MenuSettingsItem {
        objectName: "secondarySubtitleLanguageRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.preferredSecondarySubtitleLanguage
        description: S.preferredSubtitleLanguageDescription
        entries: section.languages(["off", "def", "chs", "cht", "eng", "jpn", "kor", "other"])
        currentValue: section.values.secondarySubtitleLanguage
        onChangeRequested: section.values.setSecondarySubtitleLanguage(requested)
    }
    SimpleSettingsItem {
        objectName: "preferredVersionRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.preferredVersion
        description: S.preferredVersionDescription
        tappable: true
        onTapped: preferredVersionDialog.open()
    }
    MenuSettingsItem {
        objectName: "introSkipRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.settingsSkipIntro
        description: S.settingsSkipIntroDescription
        entries: [{ value: "off", label: S.off }, { value: "showSkipButton", label: S.showSkipIntroButton },
                  { value: "autoSkip", label: S.autoSkipIntro }]
        currentValue: section.values.introSkipMode
        onChangeRequested: section.values.setIntroSkipMode(requested)
    }
    SwitchSettingsItem {
        objectName: "enableRememberVideoAspectRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.rememberVideoAspect
        description: S.rememberVideoAspectDescription
        value: section.values.enableRememberVideoAspect
        onChangeRequested: section.values.setEnableRememberVideoAspect(requested)
    }
    SwitchSettingsItem {
        objectName: "tvChannelDirectLinkPlayRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.tvChannelDirectLinkPlay
        description: S.tvChannelDirectLinkPlayDescription
        value: section.values.tvChannelDirectLinkPlay
        onChangeRequested: section.values.setTvChannelDirectLinkPlay(requested)
    }
    SwitchSettingsItem {
        objectName: "fastDecodeRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.fastDecode
        description: S.fastDecodeDescription
        value: section.values.fastDecode
        onChangeRequested: section.values.setFastDecode(requested)
    }
    SwitchSettingsItem {
        objectName: "forceStereoRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.forceStereo
        description: S.forceStereoDescription
        value: section.values.forceStereo
        onChangeRequested: section.values.setForceStereo(requested)
    }
    SwitchSettingsItem {
        objectName: "stretchImageSubsToScreenRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.stretchImageSubsToScreen
        description: S.stretchImageSubsToScreenDescription
        value: section.values.stretchImageSubsToScreen
        onChangeRequested: section.values.setStretchImageSubsToScreen(requested)
    }
    SliderSettingsItem {
        objectName: "bufferSizeRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.maxBufferSize
        description: S.maxBufferSizeDescription
        divisions: 19; fractionDigits: 0
        from: section.values.bufferSizeRange.minimum; to: section.values.bufferSizeRange.maximum
        value: section.values.bufferSize
        onChangeRequested: section.values.setBufferSize(Math.trunc(requested))
    }
    SliderSettingsItem {
        objectName: "bufferDurationRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.maxBufferDuration
        description: S.maxBufferDurationDescription
        divisions: 39; fractionDigits: 0
        from: section.values.bufferDurationRange.minimum; to: section.values.bufferDurationRange.maximum
        value: section.values.bufferDuration
        onChangeRequested: section.values.setBufferDuration(Math.trunc(requested))
    }
    SettingsSubtitleStyleItem {
        settings: section.settings
        insetLeft: 48; insetTop: 10; insetBottom: 10
    }
    SimpleSettingsItem {
        objectName: "mpvConfRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.editMpvConf
        description: S.editMpvConfDescription
        buttonText: S.openInEditor
        onButtonClicked: section.page.openMpvConf()
    }
    SettingsExpander {
        objectName: "playerLogSection"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.playerLog
        description: S.playerLogDescription
        onExpandedChanged: if (expanded) section.page.refreshLogPath()
        SwitchSettingsItem {
            objectName: "enableMpvLogRow"
            insetLeft: 64; insetTop: 8; insetBottom: 8
            title: S.enablePlayerLog
            description: S.enablePlayerLogDescription
            value: section.values.enableMpvLog
            onChangeRequested: section.values.setEnableMpvLog(requested)
        }
        SimpleSettingsItem {
            objectName: "playerLogPathRow"
            insetLeft: 64; insetTop: 8; insetBottom: 8
            title: S.playerLogDir
            description: section.page.logPath
            buttonText: S.openFolder
            onButtonClicked: section.page.openLogFolder()
        }
    }

    // The preferred version: a text of rules, the preset tags inserted at the cursor.
    SettingsDialog {
        id: preferredVersionDialog
        objectName: "preferredVersionDialog"
        title: S.preferredVersion
        dismiss: SettingsDialog.Dismiss.TwoStep
        onPositiveClicked: section.values.setPreferredVersion(bodyItem ? bodyItem.text : "") // qmllint disable type
        body: Component {
            ColumnLayout {
                id: form
                readonly property alias focusTarget: textBox
                readonly property alias text: textBox.text
                spacing: 8
                Component.onCompleted: {
                    textBox.text = section.values.preferredVersion
                    textBox.cursorPosition = textBox.text.length
                }
                FluMultilineTextBox {
                    id: textBox
                    objectName: "preferredVersionText"
                    Layout.fillWidth: true
                    maximumLength: 500
                    placeholderText: S.preferredVersion
                }
                FluText { text: S.preferredVersionPresetTag; textFormat: Text.PlainText }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: [
                            { token: "%DolbyVision%", label: S.dolbyVisionPreferred },
                            { token: "%HDR%", label: S.hdrPreferred },
                            { token: "%SDR%", label: S.sdrPreferred },
                            { token: "%HighBitrate%", label: S.highBitratePreferred },
                            { token: "%LowBitrate%", label: S.lowBitratePreferred },
                            { token: "%HighFrameRate%", label: S.highFrameRatePreferred },
                            { token: "%LowFrameRate%", label: S.lowFrameRatePreferred }
                        ]
                        delegate: FluButton {
                            required property var modelData
                            required property int index
                            objectName: "presetTag_" + index
                            text: modelData.label
                            focusPolicy: Qt.NoFocus
                            onClicked: {
                                const area = textBox.textArea
                                const at = area.cursorPosition
                                const before = at > 0 ? area.text.charAt(at - 1) : ""
                                const inserted = (at > 0 && before !== "\n" ? "\n" : "") + modelData.token
                                area.insert(at, inserted)
                                area.cursorPosition = at + inserted.length
                            }
                        }
                    }
                }
            }
        }
    }
}
