/*
 * Connects the settings screen to the settings cubit and the two cache managers. An edit made
 * through the values object returns by its callback into store, which awaits the cubit's update
 * and refreshes a cache manager when the field is that cache's lifetime. State changes of the
 * cubit flow back to the values through follow. Cache sizes are measured on a worker and published
 * together, a generation counter deciding which of several overlapping counts may write them.
 * Writes are refused once the cubit is gone or closed.
 */
#include "settings_view.h"
#include "common/state/holder_guard.h"

#include "argb_color.h"
#include "common/cache/image_cache_manager.h"
#include "utils/own_folder.h"
#include "common/cache/response_cache_manager.h"
#include "settings_slider.h"
#include "models/extension.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace {

// Byte totals carried from the worker back to the awaiting coroutine; image also includes the
// player's cache folder.
struct CacheSizes
{
    qint64 response = 0;
    qint64 image = 0;
};

}   // namespace

// ---- SettingsView

SettingsView::SettingsView(QObject *parent)
    : SettingsView(AppConfigCubit::instance(), parent) {}

SettingsView::SettingsView(AppConfigCubit *settings, QObject *parent)
    : QObject(parent), _settings(settings), _values(new SettingsValues(
                                                [this](AppConfigUpdate changes, const QString &field) {
                                                    if (!_settings || _settings->isClosed())
                                                        return false;
                                                    // The task is not awaited, so the true below means
                                                    // the write was handed over, not that it was stored.
                                                    store(std::move(changes), field);
                                                    return true;
                                                },
                                                this))
{
    if (_settings) {
        connect(_settings, &CubitBase::stateChanged, this, &SettingsView::_onSettingsChanged);
        // Fills the values from the present state, since the signal reports only later changes.
        _onSettingsChanged();
    }
}

void SettingsView::_onSettingsChanged()
{
    if (_settings)
        _values->follow(_settings->state());
}

// Starts from a default-built style and copies four fields over from the current one. The result
// is true as soon as the write has started.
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
    store(std::move(changes), QStringLiteral("subtitleStyle"));
    return true;
}

// Both parameters are taken by value because the coroutine can outlive the caller's arguments.
// After the await it uses only its own locals and the cache singletons, no member of the view.
QCoro::Task<bool> SettingsView::store(AppConfigUpdate changes, QString field)
{
    if (!_settings || _settings->isClosed())
        co_return false;
    QPointer<AppConfigCubit> settings = _settings;
    QCoro::Task<bool> updating = settings->update(std::move(changes));
    const bool stored = co_await std::move(updating);
    // A new lifetime takes effect by rebuilding its cache from the settings just written.
    if (field == QLatin1String("responseCacheExpiredDuration") && ResponseCacheManager::hasInstance())
        ResponseCacheManager::instance().refreshConfig();
    else if (field == QLatin1String("imageCacheExpiredDuration") && ImageCacheManager::hasInstance())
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
    // Hidden files count and symbolic links do not, so the total covers what lies in the folder
    // itself and not what links point to.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// Returns before the count is done; the result arrives with cacheSizesChanged.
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
    // Two quick calls take generations 1 and 2; when the first finishes, 1 no longer equals the
    // counter and its sizes are dropped.
    const quint64 generation = ++_countGeneration;
    // After the await this is tested before _countGeneration, because the view may be destroyed
    // during the count and its members must not be read then.
    const ObjectGuard self(this);
    // The folder names are captured by value, so the worker touches neither the view nor the
    // managers.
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
    // Recounting also raises the generation, so a count begun before the clear cannot publish its
    // older sizes.
    refreshCacheSizes();
}

// The image size includes the player's folder, so that folder is cleared as well, even when no
// image cache manager exists.
void SettingsView::clearImageCache()
{
    if (ImageCacheManager::hasInstance())
        ImageCacheManager::instance().clearCache();
    // Files a running player holds open may stay; nothing is reported either way.
    const QString playerFolder = AppConfigCubit::qtCacheDir();
    own_folder::clear(playerFolder);
    refreshCacheSizes();
}
