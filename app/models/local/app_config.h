#pragma once

// Every setting of `app` as one immutable record of 96 fields.
//
// Its JSON form is stored as the preference "appConfig", written whole as the "playerConfig" object
// of the player start-up file and carried as the "settings" part of a backup, so the key names,
// their order, the value forms and the defaults below are a stored format: all 96 keys are always
// written, in declared order, also those this platform neither shows nor uses (they keep the value
// they were read with and travel through backups unchanged).
//
// Reading is strict: an absent key or null takes the default; one value of the wrong form (a truth
// value stored as 0, a number stored as text, an enumeration name the enumeration lacks) fails the
// whole read with a JsonError, except that unknown names under "decodingType" and
// "backgroundStyle" read as "auto" and "dynamicColor". Keys the record does not know are ignored.

#include "models/local/backup_webdav.h"
#include "models/local/danmu_config.h"
#include "models/local/setting_range.h"
#include "models/local/settings_enums.h"
#include "models/local/subtitle_style.h"
#include "models/local/wrapped.h"
#include "utils/json.h"

#include <QString>

#include <optional>

// The brightness mode of the application theme, stored as "system", "light" or "dark".
enum class ThemeMode { system,
                       light,
                       dark };

const EnumMeta &enumMeta(ThemeMode);

// X(type, key, default, PLAIN | WRAPPED), in declared and JSON order. WRAPPED fields are the two
// that a copy can clear: their copy argument is a Wrapped holder.
#define ZELVO_APP_CONFIG_FIELDS(X)                                                            \
    X(AppLanguage, language, AppLanguage::auto_, PLAIN)                                       \
    X(ThemeMode, themeMode, ThemeMode::dark, PLAIN)                                           \
    X(bool, hideResume, false, PLAIN)                                                         \
    X(bool, enableResponseCache, true, PLAIN)                                                 \
    X(CacheExpiredDuration, responseCacheExpiredDuration, CacheExpiredDuration::day30, PLAIN) \
    X(CacheExpiredDuration, imageCacheExpiredDuration, CacheExpiredDuration::day30, PLAIN)    \
    X(CoverQuality, coverQuality, CoverQuality::medium, PLAIN)                                \
    X(bool, playOrPauseOnDoubleTap, true, PLAIN)                                              \
    X(bool, seekOnDoubleTap, false, PLAIN)                                                    \
    X(bool, speedUpOnLongPress, true, PLAIN)                                                  \
    X(bool, speedUpFactorGesture, true, PLAIN)                                                \
    X(double, speedUpFactor, 2.0, PLAIN)                                                      \
    X(bool, seekGesture, true, PLAIN)                                                         \
    X(bool, volumeGesture, true, PLAIN)                                                       \
    X(bool, brightnessGesture, true, PLAIN)                                                   \
    X(qint64, fastRewindDuration, 10, PLAIN)                                                  \
    X(qint64, fastForwardDuration, 10, PLAIN)                                                 \
    X(BackgroundMode, backgroundMode, BackgroundMode::pause, PLAIN)                           \
    X(DecodingType, decodingType, DecodingType::auto_, PLAIN)                                 \
    X(qint64, bufferSize, 300, PLAIN)                                                         \
    X(qint64, bufferDuration, 300, PLAIN)                                                     \
    X(bool, gpuNext, false, PLAIN)                                                            \
    X(bool, fastDecode, false, PLAIN)                                                         \
    X(IntroSkipMode, introSkipMode, IntroSkipMode::showSkipButton, PLAIN)                     \
    X(StreamLanguage, subtitleLanguage, StreamLanguage::def, PLAIN)                           \
    X(StreamLanguage, secondarySubtitleLanguage, StreamLanguage::off, PLAIN)                  \
    X(StreamLanguage, audioLanguage, StreamLanguage::def, PLAIN)                              \
    X(bool, enableSecondarySubtitle, false, PLAIN)                                            \
    X(bool, forceStereo, false, PLAIN)                                                        \
    X(bool, stretchImageSubsToScreen, false, PLAIN)                                           \
    X(bool, showPlayOrPauseButton, false, PLAIN)                                              \
    X(bool, showSeekButton, false, PLAIN)                                                     \
    X(std::optional<qint64>, lastUsedLibraryId, std::nullopt, PLAIN)                          \
    X(double, coverScale, 1.0, PLAIN)                                                         \
    X(bool, enableMpvLog, false, PLAIN)                                                       \
    X(double, lastRate, 1.0, PLAIN)                                                           \
    X(PlayerOrientation, playerOrientation, PlayerOrientation::sensorLandscape, PLAIN)        \
    X(DanmuConfig, danmuConfig, {}, PLAIN)                                                    \
    X(SubtitleStyle, subtitleStyle, {}, PLAIN)                                                \
    X(bool, enableRememberBrightness, false, PLAIN)                                           \
    X(double, rememberBrightness, -1.0, PLAIN)                                                \
    X(bool, enableFederatedSearch, true, PLAIN)                                               \
    X(bool, strmDirectLinkPlay, false, PLAIN)                                                 \
    X(bool, enableHttp2, true, PLAIN)                                                         \
    X(bool, showCoverRating, false, PLAIN)                                                    \
    X(qint64, exoBufferSize, 100, PLAIN)                                                      \
    X(qint64, exoBufferDuration, 300, PLAIN)                                                  \
    X(qint64, exoDiskCacheSize, 0, PLAIN)                                                     \
    X(PlayerType, defaultPlayer, PlayerType::mpv, PLAIN)                                      \
    X(bool, enableExoLog, false, PLAIN)                                                       \
    X(bool, backupSettings, false, PLAIN)                                                     \
    X(BackupWebDAV, backupWebDAV, {}, PLAIN)                                                  \
    X(bool, enableRememberVideoAspect, false, PLAIN)                                          \
    X(VideoAspect, rememberVideoAspect, VideoAspect::fit, PLAIN)                              \
    X(QString, preferredVersion, {}, PLAIN)                                                   \
    X(bool, searchIncludeMediaSources, true, PLAIN)                                           \
    X(bool, autoCorrectDolbyVisionColors, false, PLAIN)                                       \
    X(bool, serversGridView, true, PLAIN)                                                     \
    X(ChapterType, chapterType, ChapterType::alwaysShow, PLAIN)                               \
    X(bool, showSystemTime, true, PLAIN)                                                      \
    X(bool, showBufferSpeed, true, PLAIN)                                                     \
    X(bool, showDeviceBattery, true, PLAIN)                                                   \
    X(StartupMode, startupMode, StartupMode::none, PLAIN)                                     \
    X(bool, hideHomeRecommend, false, PLAIN)                                                  \
    X(qint64, themeColorIndex, 0, PLAIN)                                                      \
    X(bool, dynamicColor, false, PLAIN)                                                       \
    X(qint64, federatedVisionMaxRow, 5, PLAIN)                                                \
    X(bool, hideServerUsername, true, PLAIN)                                                  \
    X(bool, hideLastWatchedDate, false, PLAIN)                                                \
    X(double, traktWatchedThreshold, 0.8, PLAIN)                                              \
    X(bool, enableTraktSync, false, PLAIN)                                                    \
    X(bool, enabledDeveloperMode, false, PLAIN)                                               \
    X(ServersSortBy, serversSortBy, ServersSortBy::orderIndex, PLAIN)                         \
    X(bool, enableExoLibass, true, PLAIN)                                                     \
    X(bool, ignoreSSLCertificates, false, PLAIN)                                              \
    X(QString, officialRatingFilter, {}, PLAIN)                                               \
    X(bool, homeRecommendUseBackdrop, false, PLAIN)                                           \
    X(bool, tvChannelDirectLinkPlay, false, PLAIN)                                            \
    X(BackgroundStyle, backgroundStyle, BackgroundStyle::dynamicColor, PLAIN)                 \
    X(std::optional<QString>, appCustomFontFamily, std::nullopt, WRAPPED)                     \
    X(bool, hideCoverUnplayedCount, false, PLAIN)                                             \
    X(bool, hideAlbum, false, PLAIN)                                                          \
    X(bool, forceHDR, false, PLAIN)                                                           \
    X(bool, ignoreSafeAreaDrawController, false, PLAIN)                                       \
    X(bool, disableMediaSession, false, PLAIN)                                                \
    X(bool, enableExoPreload, true, PLAIN)                                                    \
    X(bool, enableForceHighRefreshRate, false, PLAIN)                                         \
    X(VideoOut, videoOut, VideoOut::gpuNext, PLAIN)                                           \
    X(Hwdec, hwdec, Hwdec::auto_, PLAIN)                                                      \
    X(qint64, desktopThemeColoIndex, 4, PLAIN)                                                \
    X(qint64, playerType, 0, PLAIN)                                                           \
    X(qint64, lastVolume, 100, PLAIN)                                                         \
    X(bool, hideWindowWhenPlaying, false, PLAIN)                                              \
    X(bool, enableExternalMpv, false, PLAIN)                                                  \
    X(std::optional<QString>, externalMpvPath, std::nullopt, WRAPPED)                         \
    X(bool, closeToTray, false, PLAIN)

// The ranges of its number settings (see setting_range.h): those of the settings screen's sliders,
// the volume of both players (0 to 100) and the speeds they take (the rate menu's 0.5 to 8, the
// speed while a key is held from 0.1).
#define ZELVO_APP_CONFIG_RANGES(X)     \
    X(speedUpFactor, 0.1, 8.0)         \
    X(fastRewindDuration, 5, 30)       \
    X(fastForwardDuration, 5, 30)      \
    X(bufferSize, 50, 1000)            \
    X(bufferDuration, 30, 1200)        \
    X(coverScale, 0.7, 1.5)            \
    X(lastRate, 0.1, 8.0)              \
    X(traktWatchedThreshold, 0.3, 1.0) \
    X(lastVolume, 0, 100)

struct AppConfig
{
#define ZELVO_APP_CONFIG_MEMBER(type, name, def, kind) type name = def;
    ZELVO_APP_CONFIG_FIELDS(ZELVO_APP_CONFIG_MEMBER)
#undef ZELVO_APP_CONFIG_MEMBER

    struct Ranges
    {
        ZELVO_APP_CONFIG_RANGES(ZELVO_SETTING_RANGE_MEMBER)
    };
    // The number of accent colours `desktopThemeColoIndex` picks from.
    static constexpr qint64 accentColorCount = 8;

    // This record with every ranged field, those of its danmaku and subtitle settings included,
    // brought into its range, and an accent colour index outside the colours the default one.
    // Reading (fromJson, updateWith) gives records in range.
    AppConfig inRanges() const;

    static constexpr int fieldCount = 96;

    // The JSON form. `form` decides how the WebDAV password is written: protected for everything
    // stored or handed to the player, plain only for the backup writer. Throws DataProtectionError
    // when the password cannot be protected.
    Json toJson(SecretForm form = SecretForm::Protected) const;
    static AppConfig fromJson(const Json &json);

    // Arguments of copyWith, one per field (designated initializers give them names:
    // `config.copyWith({.lastRate = 1.5})`). A field whose argument is none keeps its value, so
    // lastUsedLibraryId, once set, can only be replaced by another id; appCustomFontFamily and
    // externalMpvPath take a Wrapped holder, whose value (none included) replaces the field.
    struct Changes
    {
#define ZELVO_APP_CONFIG_CHANGE_PLAIN(type) std::optional<type>
#define ZELVO_APP_CONFIG_CHANGE_WRAPPED(type) std::optional<Wrapped<type>>
#define ZELVO_APP_CONFIG_CHANGE(type, name, def, kind) ZELVO_APP_CONFIG_CHANGE_##kind(type) name;
        ZELVO_APP_CONFIG_FIELDS(ZELVO_APP_CONFIG_CHANGE)
#undef ZELVO_APP_CONFIG_CHANGE
#undef ZELVO_APP_CONFIG_CHANGE_PLAIN
#undef ZELVO_APP_CONFIG_CHANGE_WRAPPED
    };
    AppConfig copyWith(const Changes &changes) const;

    // Overlays a partial settings map (a restored backup) on this record: keys present in `partial`
    // replace this record's values, the others keep them. Throws JsonError when `partial` is not an
    // object or holds a value of the wrong form; nothing is returned then.
    AppConfig updateWith(const Json &partial) const;

    bool operator==(const AppConfig &) const = default;
};
