import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The danmaku section: every row writes the whole danmaku record with its one field replaced; the
// blocked words and the service addresses have dialogs of their own.
SettingsExpander {
    id: section
    required property SettingsView settings
    required property string zelvoIconFamily
    readonly property DanmuConfigValues danmu: settings.values.danmuConfig

    objectName: "danmuSection"
    iconSource: 0xE903
    iconFamily: zelvoIconFamily
    title: S.danmu
    description: S.danmuDescription

    SwitchSettingsItem {
        objectName: "danmuEnableRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        iconSource: 0xE903
        iconFamily: section.zelvoIconFamily
        title: S.danmuSwitch
        description: S.danmuSwitchDescription
        value: section.danmu.enable
        onChangeRequested: section.danmu.setEnable(requested)
    }
    SliderSettingsItem {
        objectName: "maxScrollLinesRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        iconSource: 0xE903
        iconFamily: section.zelvoIconFamily
        title: S.scrollDanmuMaxLines
        divisions: 20; fractionDigits: 0
        from: section.danmu.maxScrollLinesRange.minimum; to: section.danmu.maxScrollLinesRange.maximum
        value: section.danmu.maxScrollLines
        onChangeRequested: section.danmu.setMaxScrollLines(Math.trunc(requested))
    }
    SliderSettingsItem {
        objectName: "maxTopLinesRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        iconSource: 0xE900
        iconFamily: section.zelvoIconFamily
        title: S.topDanmuMaxLines
        divisions: 20; fractionDigits: 0
        from: section.danmu.maxTopLinesRange.minimum; to: section.danmu.maxTopLinesRange.maximum
        value: section.danmu.maxTopLines
        onChangeRequested: section.danmu.setMaxTopLines(Math.trunc(requested))
    }
    SliderSettingsItem {
        objectName: "maxBottomLinesRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        iconSource: 0xE901
        iconFamily: section.zelvoIconFamily
        title: S.bottomDanmuMaxLines
        divisions: 20; fractionDigits: 0
        from: section.danmu.maxBottomLinesRange.minimum; to: section.danmu.maxBottomLinesRange.maximum
        value: section.danmu.maxBottomLines
        onChangeRequested: section.danmu.setMaxBottomLines(Math.trunc(requested))
    }
    SliderSettingsItem {
        objectName: "textScaleRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        iconSource: 0xE245
        title: S.danmuScale
        divisions: 28; fractionDigits: 1; suffix: "x"
        from: section.danmu.textScaleRange.minimum; to: section.danmu.textScaleRange.maximum
        value: section.danmu.textScale
        onChangeRequested: section.danmu.setTextScale(requested)
    }
    SliderSettingsItem {
        objectName: "textTransparencyRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        iconSource: 0xE3E9
        title: S.danmuTransparency
        divisions: 99; fractionDigits: 0; suffix: "%"
        from: Math.round(section.danmu.textTransparencyRange.minimum * 100); to: Math.round(section.danmu.textTransparencyRange.maximum * 100)
        value: section.danmu.textTransparency * 100
        onChangeRequested: section.danmu.setTextTransparency(requested / 100)
    }
    SliderSettingsItem {
        objectName: "scrollSpeedRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        iconSource: 0xE9E4
        title: S.danmuScrollSpeed
        divisions: 39; fractionDigits: 1; suffix: "x"
        from: section.danmu.scrollSpeedRange.minimum; to: section.danmu.scrollSpeedRange.maximum
        value: section.danmu.scrollSpeed
        onChangeRequested: section.danmu.setScrollSpeed(requested)
    }
    SwitchSettingsItem {
        objectName: "textBoldRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        iconSource: 0xE238
        title: S.bold
        value: section.danmu.textBold
        onChangeRequested: section.danmu.setTextBold(requested)
    }
    SwitchSettingsItem {
        objectName: "rememberSelectedDanmuRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.rememberSelectedDanmu
        description: S.rememberSelectedDanmuDescription
        value: section.danmu.rememberSelectedDanmu
        onChangeRequested: section.danmu.setRememberSelectedDanmu(requested)
    }
    SimpleSettingsItem {
        objectName: "blockedWordsRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.danmuBlockedWords
        description: S.danmuBlockedWordsDescription
        tappable: true
        onTapped: blockedWordsDialog.open()
    }
    MenuSettingsItem {
        objectName: "danmuMatchModeRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.danmuMatchMode
        description: S.danmuMatchModeDescription
        entries: [{ value: "hashAndFileName", label: S.hashAndFileName }, { value: "fileNameOnly", label: S.fileNameOnly }]
        currentValue: section.danmu.danmuMatchMode
        onChangeRequested: section.danmu.setDanmuMatchMode(requested)
    }
    MenuSettingsItem {
        objectName: "danmuLanguageRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.danmuLanguageConversion
        description: S.danmuLanguageConversionDescription
        entries: [{ value: "original", label: S.off }, { value: "simplifiedChinese", label: S.chineseSimplified },
                  { value: "traditionalChinese", label: S.chineseTraditional }]
        currentValue: section.danmu.danmuLanguage
        onChangeRequested: section.danmu.setDanmuLanguage(requested)
    }
    SimpleSettingsItem {
        objectName: "danmuUrlsRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.danmuAPIBaseUrl
        description: S.danmuBaseUrlDescription
        tappable: true
        onTapped: urlsDialogLoader.active = true
    }

    DanmuBlockedWordsDialog {
        id: blockedWordsDialog
        settings: section.settings
    }
    // Made each time the row is clicked: its availability results live and die with it.
    Loader {
        id: urlsDialogLoader
        active: false
        sourceComponent: DanmuUrlsDialog {
            onClosed: urlsDialogLoader.active = false
        }
        onLoaded: item.open() // qmllint disable type
    }
}
