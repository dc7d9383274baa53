import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The library section: home, cover, search and detail settings, the two caches' lifetimes, their
// sizes with "Clear Cache", and the daily recommendations filter.
SettingsExpander {
    id: section
    required property SettingsView settings
    readonly property SettingsValues values: settings.values

    objectName: "librarySection"
    iconSource: 0xE04A
    title: S.library
    description: S.libraryDescription

    // Counted each time the section is built and after each clear.
    Component.onCompleted: settings.countCacheSizes()

    readonly property var durations: [{ value: "day1", label: S.day1 }, { value: "day7", label: S.day7 },
                                      { value: "day30", label: S.day30 }, { value: "never", label: S.never }]

    SwitchSettingsItem {
        objectName: "hideResumeRow"
        insetLeft: 48
        title: S.hideResume
        description: S.hideResumeDescription
        value: section.values.hideResume
        onChangeRequested: section.values.setHideResume(requested)
    }
    SwitchSettingsItem {
        objectName: "hideHomeRecommendRow"
        insetLeft: 48
        title: S.hideRecommend
        description: S.hideRecommendDescription
        value: section.values.hideHomeRecommend
        onChangeRequested: section.values.setHideHomeRecommend(requested)
    }
    SwitchSettingsItem {
        objectName: "hideCoverUnplayedCountRow"
        insetLeft: 48
        title: S.hideCoverUnplayedCount
        description: S.hideCoverUnplayedCountDescription
        value: section.values.hideCoverUnplayedCount
        onChangeRequested: section.values.setHideCoverUnplayedCount(requested)
    }
    SimpleSettingsItem {
        objectName: "recommendFilterRow"
        insetLeft: 48
        title: S.recommendFilter
        description: S.recommendFilterDescription
        tappable: true
        onTapped: filterDialog.open()
    }
    SwitchSettingsItem {
        objectName: "showCoverRatingRow"
        insetLeft: 48
        title: S.showCoverRating
        description: S.showCoverRatingDescription
        value: section.values.showCoverRating
        onChangeRequested: section.values.setShowCoverRating(requested)
    }
    SwitchSettingsItem {
        objectName: "searchIncludeMediaSourcesRow"
        insetLeft: 48
        title: S.searchIncludeMediaSources
        description: S.searchIncludeMediaSourcesDescription
        value: section.values.searchIncludeMediaSources
        onChangeRequested: section.values.setSearchIncludeMediaSources(requested)
    }
    SliderSettingsItem {
        objectName: "coverScaleRow"
        insetLeft: 48
        title: S.coverScale
        description: S.coverScaleDescription
        divisions: 8; fractionDigits: 1; suffix: "x"
        from: section.values.coverScaleRange.minimum; to: section.values.coverScaleRange.maximum
        value: section.values.coverScale
        onChangeRequested: section.values.setCoverScale(requested)
    }
    MenuSettingsItem {
        objectName: "coverQualityRow"
        insetLeft: 48
        title: S.imageQuality
        entries: [{ value: "low", label: S.low }, { value: "medium", label: S.medium }, { value: "high", label: S.high }]
        currentValue: section.values.coverQuality
        onChangeRequested: section.values.setCoverQuality(requested)
    }
    MenuSettingsItem {
        objectName: "chapterTypeRow"
        insetLeft: 48
        title: S.chapterOnDetailsPage
        entries: [{ value: "alwaysShow", label: S.alwaysShow },
                  { value: "onlyShowIfThumbnailAvailable", label: S.onlyShowIfThumbnailAvailable },
                  { value: "hide", label: S.hide }]
        currentValue: section.values.chapterType
        onChangeRequested: section.values.setChapterType(requested)
    }
    SwitchSettingsItem {
        objectName: "enableResponseCacheRow"
        insetLeft: 48
        title: S.responseCache
        description: S.responseCacheDescription
        value: section.values.enableResponseCache
        onChangeRequested: section.values.setEnableResponseCache(requested)
    }
    MenuSettingsItem {
        objectName: "responseCacheExpiredDurationRow"
        insetLeft: 48
        title: S.responseCacheExpiredDuration
        entries: section.durations
        currentValue: section.values.responseCacheExpiredDuration
        onChangeRequested: section.values.setResponseCacheExpiredDuration(requested)
    }
    MenuSettingsItem {
        objectName: "imageCacheExpiredDurationRow"
        insetLeft: 48
        title: S.imageCacheExpiredDuration
        entries: section.durations
        currentValue: section.values.imageCacheExpiredDuration
        onChangeRequested: section.values.setImageCacheExpiredDuration(requested)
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
        onPositiveClicked: section.values.setOfficialRatingFilter(bodyItem ? bodyItem.text : "") // qmllint disable type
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
