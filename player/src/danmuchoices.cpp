/*
 * Keeps the viewer's danmaku choices in an ini file through QSettings. The last chosen track kind
 * is one map value under its own key; the remembered episodes form a settings array that is read
 * and rewritten as a whole. rememberDanmu reads that list, drops the old record for the same item
 * or season, appends the new one and writes the list back, so its order is age order.
 * findDanmuRemember reads the list afresh on each call and changes nothing.
 */
#include "danmuchoices.h"

#include <QDebug>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString LastDanmuKey = QStringLiteral("lastDanmu");
const QString RememberArray = QStringLiteral("DanmuRemember");

}   // namespace

// A type that is absent or not a number falls back to Service. `source` stays unset unless the map
// holds the key, which keeps "no source" apart from an empty name.
LastDanmu LastDanmu::fromVariantMap(const QVariantMap &map)
{
    LastDanmu last;
    bool ok = false;
    const int type = map.value(QStringLiteral("type")).toInt(&ok);
    last.type = ok ? type : Service;
    if (map.contains(QStringLiteral("source")))
        last.source = map.value(QStringLiteral("source")).toString();
    return last;
}

// With a parent, Qt deletes the settings as its child; without one, the destructor does. A parent
// must therefore live as long as this object is used, since the pointer here is a bare one.
DanmuChoices::DanmuChoices(const QString &iniPath, QObject *parent)
    : _settings(new QSettings(iniPath, QSettings::IniFormat, parent)), _ownsSettings(parent == nullptr)
{
}

DanmuChoices::~DanmuChoices()
{
    if (_ownsSettings)
        delete _settings;
}

QString DanmuChoices::defaultConfigFolder()
{
    const QString fromEnv = qEnvironmentVariable("CONFIG_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString DanmuChoices::defaultIniPath()
{
    return defaultConfigFolder() + QStringLiteral("/danmu_config.ini");
}

// Without a source the key is left out of the map, so lastDanmu() reads it back as unset. setValue
// replaces the whole map, so an earlier source does not linger.
void DanmuChoices::saveLastDanmu(int type, const std::optional<QString> &source)
{
    QVariantMap map{{QStringLiteral("type"), type}};
    if (source)
        map.insert(QStringLiteral("source"), *source);
    _settings->setValue(LastDanmuKey, map);
}

std::optional<LastDanmu> DanmuChoices::lastDanmu() const
{
    if (!_settings->contains(LastDanmuKey))
        return std::nullopt;
    return LastDanmu::fromVariantMap(_settings->value(LastDanmuKey).toMap());
}

std::optional<RememberedDanmu> DanmuChoices::findDanmuRemember(const std::optional<DanmuConfig> &config,
                                                               const std::optional<Item> &item) const
{
    if (!config || !config->rememberSelectedDanmu)
        return std::nullopt;
    if (!item) {
        qWarning() << "Item pointer is null";
        return std::nullopt;
    }
    // An item with a season is matched by season alone. The record's episodeIndex is not compared,
    // so a choice made for episode 3 is also found for episode 4.
    const auto belongs = [&item](const RememberedDanmu &r) {
        if (item->SeasonId)
            return r.seasonId && *r.seasonId == *item->SeasonId;
        return r.itemId && *r.itemId == item->Id;
    };
    // A record counts only while its service address is still configured. The texts must be equal,
    // so a trailing slash makes a different address.
    const auto configured = [&config](const RememberedDanmu &r) {
        for (const DanmuUrl &u : config->urls) {
            if (u.url == r.url)
                return true;
        }
        return false;
    };
    for (const RememberedDanmu &r : readDanmuRemembers()) {
        if (belongs(r) && configured(r))
            return r;
    }
    return std::nullopt;
}

void DanmuChoices::rememberDanmu(const std::optional<Item> &item, const QString &baseUrl,
                                 const std::optional<QString> &bangumiId, int animeId, qint64 episodeId)
{
    if (!item) {
        qWarning() << "Item pointer is null, cannot remember danmu";
        return;
    }
    RememberedDanmu record;
    record.url = baseUrl;
    record.animeId = animeId;
    record.episodeId = episodeId;
    record.bangumiId = bangumiId;
    if (item->SeasonId) {
        record.seasonId = item->SeasonId;
        if (!item->IndexNumber) {
            qWarning() << "SeasonId provided but indexNumber is null, aborting";
            return;
        }
        record.episodeIndex = item->IndexNumber;
    } else {
        record.itemId = item->Id;
    }

    QList<RememberedDanmu> records = readDanmuRemembers();
    // At most one record per season or item remains, whatever its address. Records made for a
    // season carry no itemId, so storing an item's record does not displace them.
    records.removeIf([&record](const RememberedDanmu &r) {
        if (record.seasonId)
            return r.seasonId == record.seasonId;
        return r.itemId == record.itemId;
    });
    // Makes room for one: of 100 records the newest 99 stay, of 105 the first 6 go, and the append
    // brings the list to 100 again.
    if (records.size() >= MaxRemembered)
        records = records.mid(records.size() - (MaxRemembered - 1));
    records.append(record);
    writeDanmuRemembers(records);
}

QList<RememberedDanmu> DanmuChoices::readDanmuRemembers() const
{
    QList<RememberedDanmu> records;
    const int size = _settings->beginReadArray(RememberArray);
    if (size < 0) {
        qWarning() << "Invalid array size in settings";
        _settings->endArray();
        return records;
    }
    // A hand-edited size far beyond the stored elements would only add empty records (and could
    // take ages): read up to the last element that is really there.
    int stored = 0;
    // Array elements are stored as groups named from 1, while setArrayIndex counts from 0. With
    // size 5000 and groups 1 to 3, `stored` and so `count` are 3.
    for (const QString &group : _settings->childGroups()) {
        bool ok = false;
        const int index = group.toInt(&ok);
        if (ok && index > stored)
            stored = index;
    }
    const int count = qMin(size, stored);
    for (int i = 0; i < count; ++i) {
        _settings->setArrayIndex(i);
        RememberedDanmu r;
        r.url = _settings->value(QStringLiteral("url")).toString();
        r.animeId = _settings->value(QStringLiteral("animeId")).toInt();
        r.episodeId = _settings->value(QStringLiteral("episodeId")).toLongLong();
        if (_settings->contains(QStringLiteral("bangumiId")))
            r.bangumiId = _settings->value(QStringLiteral("bangumiId")).toString();
        if (_settings->contains(QStringLiteral("itemId")))
            r.itemId = _settings->value(QStringLiteral("itemId")).toString();
        if (_settings->contains(QStringLiteral("seasonId")))
            r.seasonId = _settings->value(QStringLiteral("seasonId")).toString();
        if (_settings->contains(QStringLiteral("episodeIndex")))
            r.episodeIndex = _settings->value(QStringLiteral("episodeIndex")).toInt();
        records.append(r);
    }
    _settings->endArray();
    return records;
}

void DanmuChoices::writeDanmuRemembers(const QList<RememberedDanmu> &records)
{
    // Clears the old array first; otherwise elements beyond the end of a shorter list, or optional
    // keys such as bangumiId that a record no longer has, would remain in the file.
    _settings->remove(RememberArray);
    _settings->beginWriteArray(RememberArray, int(records.size()));
    for (int i = 0; i < records.size(); ++i) {
        const RememberedDanmu &r = records.at(i);
        _settings->setArrayIndex(i);
        _settings->setValue(QStringLiteral("url"), r.url);
        _settings->setValue(QStringLiteral("animeId"), r.animeId);
        _settings->setValue(QStringLiteral("episodeId"), r.episodeId);
        if (r.bangumiId)
            _settings->setValue(QStringLiteral("bangumiId"), *r.bangumiId);
        if (r.itemId)
            _settings->setValue(QStringLiteral("itemId"), *r.itemId);
        if (r.seasonId)
            _settings->setValue(QStringLiteral("seasonId"), *r.seasonId);
        if (r.episodeIndex)
            _settings->setValue(QStringLiteral("episodeIndex"), *r.episodeIndex);
    }
    _settings->endArray();
    _settings->sync();
}
