import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent
import ZelvoApp

// The library section: home, cover, search and detail settings, the two caches' lifetimes, their
// sizes with "Clear Cache", and the daily recommendations filter.
SettingsExpander {
    id: section
    required property SettingsView settings
    readonly property var values: settings.values

    objectName: "librarySection"
    iconSource: 0xE04A
    title: S.library
    description: S.libraryDescription

    // Counted each time the section is built and after each clear.
    Component.onCompleted: settings.countCacheSizes()

    readonly property var durations: [{ value: "day1", label: S.day1 }, { value: "day7", label: S.day7 },
                                      { value: "day30", label: S.day30 }, { value: "never", label: S.never }]

    Repeater {
        model: [
            { name: "hideResume", title: S.hideResume, description: S.hideResumeDescription },
            { name: "hideHomeRecommend", title: S.hideRecommend, description: S.hideRecommendDescription },
            { name: "hideCoverUnplayedCount", title: S.hideCoverUnplayedCount, description: S.hideCoverUnplayedCountDescription }
        ]
        delegate: SwitchSettingsItem {
            required property var modelData
            objectName: modelData.name + "Row"
            insetLeft: 48
            title: modelData.title
            description: modelData.description
            value: section.values[modelData.name] === true
            onChangeRequested: (value) => section.settings.set(modelData.name, value)
        }
    }
    SimpleSettingsItem {
        objectName: "recommendFilterRow"
        insetLeft: 48
        title: S.recommendFilter
        description: S.recommendFilterDescription
        tappable: true
        onTapped: filterDialog.open()
    }
    Repeater {
        model: [
            { name: "showCoverRating", title: S.showCoverRating, description: S.showCoverRatingDescription },
            { name: "searchIncludeMediaSources", title: S.searchIncludeMediaSources, description: S.searchIncludeMediaSourcesDescription }
        ]
        delegate: SwitchSettingsItem {
            required property var modelData
            objectName: modelData.name + "Row"
            insetLeft: 48
            title: modelData.title
            description: modelData.description
            value: section.values[modelData.name] === true
            onChangeRequested: (value) => section.settings.set(modelData.name, value)
        }
    }
    SliderSettingsItem {
        objectName: "coverScaleRow"
        insetLeft: 48
        title: S.coverScale
        description: S.coverScaleDescription
        from: 0.7; to: 1.5; divisions: 8; fractionDigits: 1; suffix: "x"
        value: section.values.coverScale
        onChangeRequested: (value) => section.settings.set("coverScale", value)
    }
    MenuSettingsItem {
        objectName: "coverQualityRow"
        insetLeft: 48
        title: S.imageQuality
        entries: [{ value: "low", label: S.low }, { value: "medium", label: S.medium }, { value: "high", label: S.high }]
        currentValue: section.values.coverQuality
        onChangeRequested: (value) => section.settings.set("coverQuality", value)
    }
    MenuSettingsItem {
        objectName: "chapterTypeRow"
        insetLeft: 48
        title: S.chapterOnDetailsPage
        entries: [{ value: "alwaysShow", label: S.alwaysShow },
                  { value: "onlyShowIfThumbnailAvailable", label: S.onlyShowIfThumbnailAvailable },
                  { value: "hide", label: S.hide }]
        currentValue: section.values.chapterType
        onChangeRequested: (value) => section.settings.set("chapterType", value)
    }
    SwitchSettingsItem {
        objectName: "enableResponseCacheRow"
        insetLeft: 48
        title: S.responseCache
        description: S.responseCacheDescription
        value: section.values.enableResponseCache === true
        onChangeRequested: (value) => section.settings.set("enableResponseCache", value)
    }
    MenuSettingsItem {
        objectName: "responseCacheExpiredDurationRow"
        insetLeft: 48
        title: S.responseCacheExpiredDuration
        entries: section.durations
        currentValue: section.values.responseCacheExpiredDuration
        onChangeRequested: (value) => section.settings.set("responseCacheExpiredDuration", value)
    }
    MenuSettingsItem {
        objectName: "imageCacheExpiredDurationRow"
        insetLeft: 48
        title: S.imageCacheExpiredDuration
        entries: section.durations
        currentValue: section.values.imageCacheExpiredDuration
        onChangeRequested: (value) => section.settings.set("imageCacheExpiredDuration", value)
    }
    SimpleSettingsItem {
        objectName: "responseCacheSizeRow"
        insetLeft: 48
        title: S.responseCache
        description: section.settings.cacheSizesCounted ? section.settings.responseCacheSize : S.calculating
        buttonText: S.clearCache
        onButtonClicked: section.settings.clearResponseCache()
    }
    SimpleSettingsItem {
        objectName: "imageCacheSizeRow"
        insetLeft: 48
        title: S.imageCache
        description: section.settings.cacheSizesCounted ? section.settings.imageCacheSize : S.calculating
        buttonText: S.clearCache
        onButtonClicked: section.settings.clearImageCache()
    }

    SettingsDialog {
        id: filterDialog
        objectName: "recommendFilterDialog"
        title: S.recommendFilter
        dismiss: SettingsDialog.Dismiss.ButtonsOnly
        onPositiveClicked: section.settings.set("officialRatingFilter", bodyItem ? bodyItem.text : "")
        body: Component {
            FluMultilineTextBox {
                id: textBox
                readonly property Item focusTarget: textBox.textArea
                objectName: "recommendFilterText"
                maximumLength: 200
                maxHeight: 300
                placeholderText: S.recommendFilter
                Component.onCompleted: text = section.values.officialRatingFilter
            }
        }
    }
}
