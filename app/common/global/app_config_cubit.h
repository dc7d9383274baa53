#pragma once

// The one global holder of the settings of `app`.
//
// Its state is the immutable settings record; every change goes through `update` (the settings the
// screens and the player program change) or `replace` (a restored backup), is emitted at once and is
// written whole to the preference "appConfig". Records have no identity beyond themselves, so every
// update and replace notifies, even when no field changed.
//
// At start-up `init` also fixes the folders both players use, migrates old settings, copies the
// bundled mpv shader files into "mpv/shaders" and removes the folder of old player launch files.
//
// Stored settings that cannot be read (a text that is not the settings, or a value of another kind
// written into the file by hand) are not thrown away: the holder starts from the
// defaults, keeps a copy of their text under "appConfigUnreadable" and leaves "appConfig" untouched
// until the user changes a setting.

#include "common/state/cubit.h"
#include "models/local/app_config.h"
#include "models/local/update_player_config.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPointer>
#include <QString>

#include <optional>

// The fields `update` may change, each optional; a field left none keeps its value (so
// lastUsedLibraryId cannot be cleared). externalMpvPath takes a Wrapped holder: a holder of none
// clears the path. The other fields of the settings change only through `replace`.
// Name the fields with designated initializers, in the order below:
//     cubit->update({.lastRate = 1.5, .lastVolume = 40});
#define ZELVO_APP_CONFIG_UPDATE_FIELDS(X) \
    X(language)                           \
    X(themeMode)                          \
    X(hideResume)                         \
    X(enableResponseCache)                \
    X(responseCacheExpiredDuration)       \
    X(imageCacheExpiredDuration)          \
    X(coverQuality)                       \
    X(speedUpFactor)                      \
    X(fastRewindDuration)                 \
    X(fastForwardDuration)                \
    X(bufferSize)                         \
    X(bufferDuration)                     \
    X(fastDecode)                         \
    X(introSkipMode)                      \
    X(subtitleLanguage)                   \
    X(secondarySubtitleLanguage)          \
    X(audioLanguage)                      \
    X(enableSecondarySubtitle)            \
    X(forceStereo)                        \
    X(stretchImageSubsToScreen)           \
    X(lastUsedLibraryId)                  \
    X(coverScale)                         \
    X(enableMpvLog)                       \
    X(lastRate)                           \
    X(danmuConfig)                        \
    X(subtitleStyle)                      \
    X(enableFederatedSearch)              \
    X(showCoverRating)                    \
    X(backupSettings)                     \
    X(backupWebDAV)                       \
    X(enableRememberVideoAspect)          \
    X(rememberVideoAspect)                \
    X(preferredVersion)                   \
    X(searchIncludeMediaSources)          \
    X(chapterType)                        \
    X(hideHomeRecommend)                  \
    X(traktWatchedThreshold)              \
    X(enableTraktSync)                    \
    X(ignoreSSLCertificates)              \
    X(officialRatingFilter)               \
    X(tvChannelDirectLinkPlay)            \
    X(hideCoverUnplayedCount)             \
    X(videoOut)                           \
    X(hwdec)                              \
    X(desktopThemeColoIndex)              \
    X(playerType)                         \
    X(lastVolume)                         \
    X(hideWindowWhenPlaying)              \
    X(enableExternalMpv)                  \
    X(externalMpvPath)                    \
    X(closeToTray)

struct AppConfigUpdate
{
#define ZELVO_APP_CONFIG_UPDATE_MEMBER(name) decltype(AppConfig::Changes::name) name;
    ZELVO_APP_CONFIG_UPDATE_FIELDS(ZELVO_APP_CONFIG_UPDATE_MEMBER)
#undef ZELVO_APP_CONFIG_UPDATE_MEMBER

    AppConfig::Changes toChanges() const;
};

class AppConfigCubit : public Cubit<AppConfig>
{
    Q_OBJECT

public:
    static constexpr const char *appConfigKey = "appConfig";
    static constexpr const char *unreadableAppConfigKey = "appConfigUnreadable";
    static constexpr const char *migrationVideoOutKey = "migrationVideoOut";

    // Start-up: fixes the folders under `applicationSupportDirectory`, reads and migrates the stored
    // settings and creates the holder. The preferences store must already point at its folder.
    static QCoro::Task<AppConfigCubit *> init(QString applicationSupportDirectory);

    static AppConfigCubit *instance() { return _instance; }

    // mpv configuration folder of both players ("mpv": mpv.conf, shaders/).
    static QString configDir() { return _configDir; }
    // mpv log files ("mpv/Logs").
    static QString logDir() { return _logDir; }
    // Player launch files ("cache/player"), removed at every start.
    static QString qtLaunchCacheDir() { return _qtLaunchCacheDir; }
    // The player program's CACHE_DIR ("qt_cache") and CONFIG_DIR ("qt_config").
    static QString qtCacheDir() { return _qtCacheDir; }
    static QString qtConfigDir() { return _qtConfigDir; }

    // Where the bundled mpv shader files lie: by default the folder "shaders" beside the library
    // that holds this code (the installed program's "data/shaders").
    static void setShaderAssetsDirectory(const QString &dir);
    static QString shaderAssetsDirectory();

    // The shader copy and the launch-folder removal that `init` started without waiting.
    static QFuture<void> startupMaintenance() { return _maintenance; }

    // The stored settings, or the defaults (see the class comment for an unreadable text).
    static QCoro::Task<AppConfig> getAppConfig();
    // The stored setting `language` alone ("en", "hans", "hant", "auto"), read before the rest of
    // the settings can be (the server database is opened first): "auto" when the settings are
    // absent or it cannot be read.
    static QCoro::Task<QString> storedLanguageSetting();
    // Writes the JSON text of `config` under "appConfig"; the store's success flag.
    static QCoro::Task<bool> putAppConfig(AppConfig config);

    // Settings whose stored text held a value of the wrong form: when true, the state started from
    // the defaults and the text is kept under "appConfigUnreadable".
    bool startedFromUnreadableSettings() const { return _startedFromUnreadable; }

    // Emits the changed record, then writes it; the result is that write's success flag.
    QCoro::Task<bool> update(AppConfigUpdate changes);
    // The settings part of the player program's "updatePlayerConfig" message: one update with its
    // rate, volume, subtitle style, video aspect and danmaku settings; fields the message left out
    // keep their values. The window part is the window store's (UpdatePlayerConfig::mergeWindow).
    QCoro::Task<bool> mergePlayerConfig(UpdatePlayerConfig message);
    // Puts a whole record in place (a restored backup), after moving old danmaku addresses.
    QCoro::Task<bool> replace(AppConfig config);

    // Moves a non-default list of plain danmaku addresses into named entries.
    static AppConfig migrationDanmuUrls(const AppConfig &config);

private:
    explicit AppConfigCubit(AppConfig initial, bool fromUnreadable);

    struct StoredConfig
    {
        AppConfig config;
        bool unreadable = false;
    };
    static QCoro::Task<StoredConfig> readAppConfig();
    static QCoro::Task<AppConfig> migrationVideoOut(AppConfig config, bool fromUnreadable);
    QCoro::Task<bool> store(AppConfig config);

    bool _startedFromUnreadable = false;

    static inline QPointer<AppConfigCubit> _instance;
    static inline QString _configDir;
    static inline QString _logDir;
    static inline QString _qtLaunchCacheDir;
    static inline QString _qtCacheDir;
    static inline QString _qtConfigDir;
    static inline QString _shaderAssetsDir;
    static inline QFuture<void> _maintenance;
};
