#pragma once
// What the settings screen reads and writes: every shown field of the settings record as a typed,
// notifying property of `values` (generated from the record's field list, see settings_values.h:
// enumerations by their stored names, whole numbers and colours as numbers, the danmaku and
// subtitle records as faces of their own), one typed write per field, the slider and colour rules
// the rows follow, and the sizes of the caches, counted off the UI thread.
//
//     SettingsView { id: settings }
//     ZelvoSwitch { checked: settings.values.hideResume; onToggled: settings.values.setHideResume(checked) }
//
// A write changes exactly its field through AppConfigCubit::update (a field of the danmaku or
// subtitle record: that record whole, with the one field replaced); `values` follows every record
// the holder emits (also one written elsewhere, such as a restore), so a row always shows what is
// stored.

#include "common/global/app_config_cubit.h"
#include "settings_values.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class SettingsView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsValues *values READ values CONSTANT)
    // Readable sizes ("0B", "1.5 KB"); empty until the first count has finished, when the view shows
    // "Calculating..." instead. A new count keeps the last sizes until its result arrives.
    Q_PROPERTY(QString responseCacheSize READ responseCacheSize NOTIFY cacheSizesChanged)
    Q_PROPERTY(QString imageCacheSize READ imageCacheSize NOTIFY cacheSizesChanged)
    Q_PROPERTY(bool cacheSizesCounted READ cacheSizesCounted NOTIFY cacheSizesChanged)

public:
    explicit SettingsView(QObject *parent = nullptr);
    explicit SettingsView(AppConfigCubit *settings, QObject *parent = nullptr);

    SettingsValues *values() const { return _values; }
    QString responseCacheSize() const { return _responseCacheSize; }
    QString imageCacheSize() const { return _imageCacheSize; }
    bool cacheSizesCounted() const { return _cacheSizesCounted; }
    qint64 responseCacheBytes() const { return _responseCacheBytes; }
    qint64 imageCacheBytes() const { return _imageCacheBytes; }

    // "Restore Default" of the subtitle style: every field at its default (no font), but the other
    // platform's size, position and colours kept, its bold off and its override "no".
    Q_INVOKABLE bool restoreDefaultSubtitleStyle();

    // Stores the changes of one field of the settings (`field` names it, for the caches whose
    // lifetime it is); the store's success flag, false when the holder is gone or closed.
    QCoro::Task<bool> store(AppConfigUpdate changes, QString field);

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

    QPointer<AppConfigCubit> _settings;
    SettingsValues *_values = nullptr;
    QString _responseCacheSize;
    QString _imageCacheSize;
    qint64 _responseCacheBytes = 0;
    qint64 _imageCacheBytes = 0;
    bool _cacheSizesCounted = false;
    quint64 _countGeneration = 0;
};
