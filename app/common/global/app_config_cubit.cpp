#include "common/global/app_config_cubit.h"

#include "common/global/storage_util.h"
#include "models/local/data_protection.h"
#include "utils/own_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace {

QString joinPath(const QString &a, const QString &b)
{
    return QDir(a).filePath(b);
}

// The folder of the shared library (or program) that holds this code.
QString moduleDirectory()
{
#ifndef _WIN32
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&moduleDirectory), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#endif
    return QCoreApplication::applicationDirPath();
}

// Copies every bundled shader into "<configDir>/shaders", replacing what was there. The first file
// that fails ends the copy.
void copyShaders(const QString &assetsDir, const QString &configDir)
{
    const QDir assets(assetsDir);
    const QStringList names = assets.entryList({QStringLiteral("*.glsl")}, QDir::Files | QDir::Readable, QDir::Name);
    if (names.isEmpty())
        return;
    const QString target = joinPath(configDir, QStringLiteral("shaders"));
    if (!QDir().mkpath(target))
        return;
    for (const QString &name : names) {
        QFile source(assets.filePath(name));
        if (!source.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = source.readAll();
        if (source.error() != QFileDevice::NoError)
            return;
        QSaveFile out(joinPath(target, name));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            return;
    }
}

void deleteTempCache(const QString &launchDir)
{
    own_folder::clear(launchDir);
}

}   // namespace

AppConfig::Changes AppConfigUpdate::toChanges() const
{
    AppConfig::Changes changes;
#define ZELVO_COPY_CHANGE(name) changes.name = name;
    ZELVO_APP_CONFIG_UPDATE_FIELDS(ZELVO_COPY_CHANGE)
#undef ZELVO_COPY_CHANGE
    return changes;
}

AppConfigCubit::AppConfigCubit(AppConfig initial, bool fromUnreadable)
    : Cubit<AppConfig>(std::move(initial)), _startedFromUnreadable(fromUnreadable)
{
}

void AppConfigCubit::setShaderAssetsDirectory(const QString &dir)
{
    _shaderAssetsDir = dir;
}

QString AppConfigCubit::shaderAssetsDirectory()
{
    if (!_shaderAssetsDir.isEmpty())
        return _shaderAssetsDir;
    return joinPath(moduleDirectory(), QStringLiteral("shaders"));
}

QCoro::Task<AppConfigCubit *> AppConfigCubit::init(QString applicationSupportDirectory)
{
    const QString base = applicationSupportDirectory;
    _configDir = joinPath(base, QStringLiteral("mpv"));
    _logDir = joinPath(_configDir, QStringLiteral("Logs"));
    _qtLaunchCacheDir = joinPath(joinPath(base, QStringLiteral("cache")), QStringLiteral("player"));
    _qtCacheDir = joinPath(base, QStringLiteral("qt_cache"));
    _qtConfigDir = joinPath(base, QStringLiteral("qt_config"));

    // Failures here do not stop start-up: the players report a missing folder themselves.
    QDir().mkpath(_configDir);
    QDir().mkpath(_logDir);
    QDir().mkpath(_qtCacheDir);

    StoredConfig stored = co_await readAppConfig();
    AppConfig config = migrationDanmuUrls(stored.config);
    config = co_await migrationVideoOut(std::move(config), stored.unreadable);

    auto *cubit = new AppConfigCubit(std::move(config), stored.unreadable);
    if (auto *app = QCoreApplication::instance())
        cubit->setParent(app);

    // Neither is waited for; a failure in either is not reported.
    const QString assets = shaderAssetsDirectory();
    const QString configDir = _configDir;
    const QString launchDir = _qtLaunchCacheDir;
    QFuture<void> shaders = QtConcurrent::run(copyShaders, assets, configDir);
    QFuture<void> temp = QtConcurrent::run(deleteTempCache, launchDir);
    _maintenance = QtConcurrent::run([shaders, temp]() mutable {
        shaders.waitForFinished();
        temp.waitForFinished();
    });

    if (_instance && _instance != cubit)
        _instance->deleteLater();
    _instance = cubit;
    co_return cubit;
}

QCoro::Task<AppConfigCubit::StoredConfig> AppConfigCubit::readAppConfig()
{
    const QString key = QString::fromLatin1(appConfigKey);
    std::optional<QString> text = co_await StorageUtil::getString(key);
    if (!text) {
        // Not a text: absent (the first start), or a value of another kind written into the file by
        // hand, which is kept aside as its JSON text like any other unreadable settings.
        const std::optional<QByteArray> value = co_await StorageUtil::getJsonText(key);
        if (!value) {
            // First start: the defaults become the stored settings.
            AppConfig defaults;
            putAppConfig(defaults);   // not waited for
            co_return StoredConfig{defaults, false};
        }
        text = QString::fromUtf8(*value);
    } else {
        try {
            co_return StoredConfig{AppConfig::fromJson(json::parse(text->toUtf8())), false};
        } catch (const JsonError &) {
        }
    }
    // Keep the text the user's settings were in; "appConfig" stays as it is until the next change.
    const QString asideKey = QString::fromLatin1(unreadableAppConfigKey);
    const std::optional<QString> aside = co_await StorageUtil::getString(asideKey);
    if (aside != text)
        co_await StorageUtil::putString(asideKey, *text);
    co_return StoredConfig{AppConfig{}, true};
}

QCoro::Task<QString> AppConfigCubit::storedLanguageSetting()
{
    const std::optional<QString> text = co_await StorageUtil::getString(QString::fromLatin1(appConfigKey));
    QString language = QStringLiteral("auto");
    if (text) {
        try {
            const Json config = json::parse(text->toUtf8());
            if (config.is_object()) {
                const auto it = config.find("language");
                if (it != config.end() && it->is_string())
                    language = json::toQString(*it);
            }
        } catch (const JsonError &) {
        }
    }
    co_return language;
}

QCoro::Task<AppConfig> AppConfigCubit::getAppConfig()
{
    StoredConfig stored = co_await readAppConfig();
    co_return stored.config;
}

QCoro::Task<bool> AppConfigCubit::putAppConfig(AppConfig config)
{
    QString text;
    try {
        text = QString::fromUtf8(json::dump(config.toJson()));
    } catch (const DataProtectionError &) {
        co_return false;
    }
    co_return co_await StorageUtil::putString(QString::fromLatin1(appConfigKey), text);
}

AppConfig AppConfigCubit::migrationDanmuUrls(const AppConfig &config)
{
    const QStringList &baseUrls = config.danmuConfig.baseUrls;
    if (baseUrls.isEmpty() || baseUrls == QStringList{DanmuConfig::defaultServiceUrl()})
        return config;
    QList<DanmuUrl> urls;
    for (const QString &url : baseUrls)
        urls.append(DanmuUrl{QString(), url});
    return config.copyWith({.danmuConfig = config.danmuConfig.copyWith({.baseUrls = QStringList{}, .urls = urls})});
}

QCoro::Task<AppConfig> AppConfigCubit::migrationVideoOut(AppConfig config, bool fromUnreadable)
{
    // Settings that could not be read were not migrated: the flag waits for a readable text.
    if (fromUnreadable)
        co_return config;
    const QString flagKey = QString::fromLatin1(migrationVideoOutKey);
    if (co_await StorageUtil::getBool(flagKey) == std::optional<bool>(true))
        co_return config;
    if (config.videoOut == VideoOut::libmpv) {
        config = config.copyWith({.videoOut = VideoOut::gpuNext});
        // The migrated record is stored before the flag, so a failed write runs it again next time.
        if (!co_await putAppConfig(config))
            co_return config;
    }
    co_await StorageUtil::putBool(flagKey, true);
    co_return config;
}

QCoro::Task<bool> AppConfigCubit::update(AppConfigUpdate changes)
{
    if (isClosed())
        co_return false;
    AppConfig next = state().copyWith(changes.toChanges());
    co_return co_await store(std::move(next));
}

QCoro::Task<bool> AppConfigCubit::mergePlayerConfig(UpdatePlayerConfig message)
{
    // Built as a named value: g++ 12 mishandles braced temporaries inside a co_await expression.
    AppConfigUpdate changes;
    changes.lastRate = message.lastRate;
    changes.danmuConfig = message.danmuConfig;
    changes.subtitleStyle = message.subtitleStyle;
    changes.rememberVideoAspect = message.rememberVideoAspect;
    changes.lastVolume = message.lastVolume;
    co_return co_await update(std::move(changes));
}

QCoro::Task<bool> AppConfigCubit::replace(AppConfig config)
{
    if (isClosed())
        co_return false;
    co_return co_await store(migrationDanmuUrls(config));
}

QCoro::Task<bool> AppConfigCubit::store(AppConfig config)
{
    // A number from the player program or a restored backup is held and stored in its range, as
    // the stored settings are read.
    config = config.inRanges();
    emitState(config, /*force=*/true);
    _startedFromUnreadable = false;
    co_return co_await putAppConfig(std::move(config));
}
