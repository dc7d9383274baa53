#include "settings_view.h"
#include "common/state/holder_guard.h"

#include "argb_color.h"
#include "common/cache/image_cache_manager.h"
#include "common/cache/response_cache_manager.h"
#include "settings_slider.h"
#include "utils/extension.h"
#include "utils/json.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

Q_LOGGING_CATEGORY(lcSettingsView, "zelvo.settings.view")

namespace {

// Values cross between QML and the settings record in the record's JSON form.
QVariant toVariant(const Json &value)
{
    const QJsonDocument doc = QJsonDocument::fromJson("[" + json::dump(value) + "]");
    return doc.array().at(0).toVariant();
}

Json toJson(const QVariant &value)
{
    const QByteArray text = QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact);
    return json::parse(text).at(0);
}

template <class T>
void assignField(std::optional<T> &field, const T &value)
{
    field = value;
}

template <class T>
void assignField(std::optional<Wrapped<T>> &field, const T &value)
{
    field = Wrapped<T>{value};
}

// The WebDAV record carries a password: the backup section edits it with its own holder, and the
// screen's properties never hold it.
const QString backupWebDAVKey = QStringLiteral("backupWebDAV");

struct CacheSizes
{
    qint64 response = 0;
    qint64 image = 0;
};

} // namespace

// ---- SettingsValues

SettingsValues::SettingsValues(QObject *parent) : QQmlPropertyMap(this, parent) {}

QVariant SettingsValues::updateValue(const QString &key, const QVariant &)
{
    qCWarning(lcSettingsView) << "settings are written through SettingsView.set, not by assigning" << key;
    return value(key);
}

// ---- SettingsView

SettingsView::SettingsView(QObject *parent) : SettingsView(AppConfigCubit::instance(), parent) {}

SettingsView::SettingsView(AppConfigCubit *settings, QObject *parent)
    : QObject(parent), _settings(settings), _values(new SettingsValues(this))
{
    if (_settings) {
        connect(_settings, &CubitBase::stateChanged, this, &SettingsView::_onSettingsChanged);
        _onSettingsChanged();
    }
}

void SettingsView::_onSettingsChanged()
{
    if (!_settings)
        return;
    const Json record = _settings->state().toJson(SecretForm::Plain);
    for (auto it = record.begin(); it != record.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        Json value = it.value();
        if (key == backupWebDAVKey && value.is_object())
            value.erase("password");
        // insert notifies the bindings of a key only when its value changed.
        _values->insert(key, toVariant(value));
    }
}

bool SettingsView::set(const QString &key, const QVariant &value)
{
    if (!_settings)
        return false;
    // Checked at once so that the caller learns of a refused write; the task then runs on.
    static const QStringList writable = [] {
        QStringList names;
#define ZELVO_SETTINGS_VIEW_NAME(name) names << QStringLiteral(#name);
        ZELVO_APP_CONFIG_UPDATE_FIELDS(ZELVO_SETTINGS_VIEW_NAME)
#undef ZELVO_SETTINGS_VIEW_NAME
        names.removeAll(backupWebDAVKey);
        return names;
    }();
    if (!writable.contains(key)) {
        qCWarning(lcSettingsView) << "the settings screen cannot write" << key;
        return false;
    }
    write(key, value);
    return true;
}

QCoro::Task<bool> SettingsView::write(QString key, QVariant value)
{
    if (!_settings || _settings->isClosed() || key == backupWebDAVKey)
        co_return false;
    AppConfigUpdate changes;
    bool known = false;
    try {
        Json partial = Json::object();
        partial[key.toStdString()] = toJson(value);
        // The record's own strict reading turns the value into the field's type.
        const AppConfig parsed = _settings->state().updateWith(partial);
#define ZELVO_SETTINGS_VIEW_ASSIGN(name)            \
    if (key == QLatin1String(#name)) {              \
        assignField(changes.name, parsed.name);     \
        known = true;                               \
    }
        ZELVO_APP_CONFIG_UPDATE_FIELDS(ZELVO_SETTINGS_VIEW_ASSIGN)
#undef ZELVO_SETTINGS_VIEW_ASSIGN
    } catch (const std::exception &error) {
        qCWarning(lcSettingsView) << "refused value for" << key << ":" << error.what();
        co_return false;
    }
    if (!known) {
        qCWarning(lcSettingsView) << "the settings screen cannot write" << key;
        co_return false;
    }
    co_return co_await _store(changes, key);
}

bool SettingsView::setSubtitleStyle(const QString &field, const QVariant &value)
{
    if (!_settings || !_settings->state().subtitleStyle.toJson().contains(field.toStdString()))
        return false;
    writeSubtitleStyle(field, value);
    return true;
}

bool SettingsView::setDanmu(const QString &field, const QVariant &value)
{
    if (!_settings || !_settings->state().danmuConfig.toJson().contains(field.toStdString()))
        return false;
    writeDanmu(field, value);
    return true;
}

bool SettingsView::restoreDefaultSubtitleStyle()
{
    if (!_settings || _settings->isClosed())
        return false;
    const SubtitleStyle &current = _settings->state().subtitleStyle;
    SubtitleStyle style;
    style.exoSubFontSize = current.exoSubFontSize;
    style.exoSubPos = current.exoSubPos;
    style.exoSubColor = current.exoSubColor;
    style.exoSubBorderColor = current.exoSubBorderColor;
    AppConfigUpdate changes;
    changes.subtitleStyle = style;
    _store(std::move(changes), QStringLiteral("subtitleStyle"));
    return true;
}

QCoro::Task<bool> SettingsView::writeSubtitleStyle(QString field, QVariant value)
{
    if (!_settings || _settings->isClosed())
        co_return false;
    AppConfigUpdate changes;
    try {
        Json style = _settings->state().subtitleStyle.toJson();
        if (!style.contains(field.toStdString()))
            co_return false;
        style[field.toStdString()] = toJson(value);
        changes.subtitleStyle = SubtitleStyle::fromJson(style);
    } catch (const std::exception &error) {
        qCWarning(lcSettingsView) << "refused subtitle style value for" << field << ":" << error.what();
        co_return false;
    }
    co_return co_await _store(changes, QStringLiteral("subtitleStyle"));
}

QCoro::Task<bool> SettingsView::writeDanmu(QString field, QVariant value)
{
    if (!_settings || _settings->isClosed())
        co_return false;
    AppConfigUpdate changes;
    try {
        Json danmu = _settings->state().danmuConfig.toJson();
        if (!danmu.contains(field.toStdString()))
            co_return false;
        danmu[field.toStdString()] = toJson(value);
        changes.danmuConfig = DanmuConfig::fromJson(danmu);
    } catch (const std::exception &error) {
        qCWarning(lcSettingsView) << "refused danmaku value for" << field << ":" << error.what();
        co_return false;
    }
    co_return co_await _store(changes, QStringLiteral("danmuConfig"));
}

QCoro::Task<bool> SettingsView::_store(AppConfigUpdate changes, QString key)
{
    QPointer<AppConfigCubit> settings = _settings;
    QCoro::Task<bool> updating = settings->update(std::move(changes));
    const bool stored = co_await std::move(updating);
    // A new lifetime takes effect by rebuilding its cache from the settings just written.
    if (key == QLatin1String("responseCacheExpiredDuration") && ResponseCacheManager::hasInstance())
        ResponseCacheManager::instance().refreshConfig();
    else if (key == QLatin1String("imageCacheExpiredDuration") && ImageCacheManager::hasInstance())
        ImageCacheManager::instance().refreshConfig();
    co_return stored;
}

double SettingsView::sliderShown(double value, double minimum, double maximum) const
{
    return SettingsSlider::shown(value, minimum, maximum);
}

double SettingsView::sliderSnapped(double value, double minimum, double maximum, int divisions) const
{
    return SettingsSlider::snapped(value, minimum, maximum, divisions);
}

double SettingsView::sliderReleased(double value, int fractionDigits) const
{
    return SettingsSlider::released(value, fractionDigits);
}

qint64 SettingsView::storedColor(const QColor &color) const
{
    return ArgbColor::toStored(color);
}

QColor SettingsView::colorOf(qint64 stored) const
{
    return ArgbColor::fromStored(stored);
}

// ---- caches

qint64 SettingsView::folderSize(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return 0;
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

void SettingsView::countCacheSizes()
{
    refreshCacheSizes();
}

QCoro::Task<void> SettingsView::refreshCacheSizes()
{
    // The folders are read here, on the UI thread that owns the managers; only the counting runs on
    // a worker. Each folder counts on its own, a missing one as 0, so a cleared player folder does
    // not hide what the image store holds.
    const QString responseFolder =
        ResponseCacheManager::hasInstance() ? ResponseCacheManager::instance().store().fileSystem().folder() : QString();
    const QString imageFolder = ImageCacheManager::hasInstance()
        ? ImageCacheManager::instance().cacheManager().store().fileSystem().folder()
        : QString();
    const QString playerFolder = AppConfigCubit::qtCacheDir();
    const quint64 generation = ++_countGeneration;
    const ObjectGuard self(this);
    QFuture<CacheSizes> counting = QtConcurrent::run([responseFolder, imageFolder, playerFolder] {
        return CacheSizes{folderSize(responseFolder), folderSize(imageFolder) + folderSize(playerFolder)};
    });
    const CacheSizes sizes = co_await std::move(counting);
    // A later count (after a clear) replaces this one.
    if (!self || generation != _countGeneration)
        co_return;
    _responseCacheBytes = sizes.response;
    _imageCacheBytes = sizes.image;
    _responseCacheSize = FileFormatter::readableFileSize(double(sizes.response));
    _imageCacheSize = FileFormatter::readableFileSize(double(sizes.image));
    _cacheSizesCounted = true;
    emit cacheSizesChanged();
}

void SettingsView::clearResponseCache()
{
    if (ResponseCacheManager::hasInstance())
        ResponseCacheManager::instance().clearCache();
    refreshCacheSizes();
}

void SettingsView::clearImageCache()
{
    if (ImageCacheManager::hasInstance())
        ImageCacheManager::instance().clearCache();
    // Files a running player holds open may stay; nothing is reported either way.
    const QString playerFolder = AppConfigCubit::qtCacheDir();
    if (!playerFolder.isEmpty())
        QDir(playerFolder).removeRecursively();
    refreshCacheSizes();
}
