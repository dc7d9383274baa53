#pragma once
// What the settings screen reads and writes: every key of the settings record as a notifying
// property of `values` (its JSON form: enumerations by name, colours as signed ARGB numbers, the
// danmaku and subtitle records as maps), one write per key by name, the slider and colour rules the
// rows follow, and the sizes of the caches, counted off the UI thread.
//
//     SettingsView { id: settings }
//     ZelvoSwitch { checked: settings.values.hideResume; onToggled: settings.set("hideResume", checked) }
//
// A write changes exactly its key through AppConfigCubit::update; `values` follows every record the
// holder emits (also one written elsewhere, such as a restore), so a row always shows what is stored.

#include "common/global/app_config_cubit.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlPropertyMap>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

// The settings as properties. QML reads them; a write from QML is refused (the value stays), since
// settings change only through SettingsView::set.
class SettingsValues : public QQmlPropertyMap
{
    Q_OBJECT
public:
    explicit SettingsValues(QObject *parent = nullptr);

protected:
    QVariant updateValue(const QString &key, const QVariant &input) override;
};

class SettingsView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQmlPropertyMap *values READ values CONSTANT)
    // Readable sizes ("0B", "1.5 KB"); empty until the first count has finished, when the view shows
    // "Calculating..." instead. A new count keeps the last sizes until its result arrives.
    Q_PROPERTY(QString responseCacheSize READ responseCacheSize NOTIFY cacheSizesChanged)
    Q_PROPERTY(QString imageCacheSize READ imageCacheSize NOTIFY cacheSizesChanged)
    Q_PROPERTY(bool cacheSizesCounted READ cacheSizesCounted NOTIFY cacheSizesChanged)

public:
    explicit SettingsView(QObject *parent = nullptr);
    explicit SettingsView(AppConfigCubit *settings, QObject *parent = nullptr);

    QQmlPropertyMap *values() const { return _values; }
    QString responseCacheSize() const { return _responseCacheSize; }
    QString imageCacheSize() const { return _imageCacheSize; }
    bool cacheSizesCounted() const { return _cacheSizesCounted; }
    qint64 responseCacheBytes() const { return _responseCacheBytes; }
    qint64 imageCacheBytes() const { return _imageCacheBytes; }

    // Writes `value` (in the key's JSON form) to the key `key`; false when the key cannot be written
    // from the screen or the value has the wrong form (nothing is written then). The lifetimes of the
    // two caches rebuild their cache after the write.
    Q_INVOKABLE bool set(const QString &key, const QVariant &value);
    // Writes the whole subtitle style / danmaku record with the one field `field` replaced.
    Q_INVOKABLE bool setSubtitleStyle(const QString &field, const QVariant &value);
    Q_INVOKABLE bool setDanmu(const QString &field, const QVariant &value);
    // "Restore Default" of the subtitle style: every field at its default (no font), but the other
    // platform's size, position and colours kept, its bold off and its override "no".
    Q_INVOKABLE bool restoreDefaultSubtitleStyle();

    // The same writes as tasks, with the store's success flag (false when refused).
    QCoro::Task<bool> write(QString key, QVariant value);
    QCoro::Task<bool> writeSubtitleStyle(QString field, QVariant value);
    QCoro::Task<bool> writeDanmu(QString field, QVariant value);

    // The slider rule (settings_slider.h) for the rows.
    Q_INVOKABLE double sliderShown(double value, double minimum, double maximum) const;
    Q_INVOKABLE double sliderSnapped(double value, double minimum, double maximum, int divisions) const;
    Q_INVOKABLE double sliderReleased(double value, int fractionDigits) const;
    // The colour rule (argb_color.h).
    Q_INVOKABLE qint64 storedColor(const QColor &color) const;
    Q_INVOKABLE QColor colorOf(qint64 stored) const;

    // Counts the sizes of the response cache and of the image cache with the player's cache folder.
    Q_INVOKABLE void countCacheSizes();
    // "Clear Cache" of the response cache; of the image cache with the player's cache folder. Each
    // counts the sizes again afterwards.
    Q_INVOKABLE void clearResponseCache();
    Q_INVOKABLE void clearImageCache();
    QCoro::Task<void> refreshCacheSizes();

    // Total length of the files under `folder`, sub-folders included; 0 for a missing folder.
    static qint64 folderSize(const QString &folder);

signals:
    void cacheSizesChanged();

private:
    void _onSettingsChanged();
    QCoro::Task<bool> _store(AppConfigUpdate changes, QString key);

    QPointer<AppConfigCubit> _settings;
    SettingsValues *_values = nullptr;
    QString _responseCacheSize;
    QString _imageCacheSize;
    qint64 _responseCacheBytes = 0;
    qint64 _imageCacheBytes = 0;
    bool _cacheSizesCounted = false;
    quint64 _countGeneration = 0;
};
