#pragma once
// The danmaku choices that outlive the player: the kind of track chosen last ("lastDanmu") and one
// remembered service episode per item or season ("DanmuRemember", at most 100, newest last), kept
// in "danmu_config.ini" in the configuration folder. The danmaku manager owns one DanmuChoices and
// hands it the settings and the playing item on every call.
#include "item.h"
#include "playerconfig.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

class QSettings;

// The kind of the track chosen last.
struct LastDanmu
{
    enum Type { Service = 0,
                MediaServer = 1,
                Off = 2 };
    int type = Service;
    std::optional<QString> source;   // the media-server source name (type MediaServer)

    static LastDanmu fromVariantMap(const QVariantMap &map);
    bool operator==(const LastDanmu &) const = default;
};

// One remembered service episode, for one item (itemId) or one season (seasonId + episodeIndex).
struct RememberedDanmu
{
    std::optional<QString> bangumiId;
    int animeId = 0;
    qint64 episodeId = 0;
    std::optional<QString> itemId;
    std::optional<QString> seasonId;
    std::optional<int> episodeIndex;
    QString url;   // base address of the service entry it came from

    bool operator==(const RememberedDanmu &) const = default;
};

class DanmuChoices
{
public:
    static constexpr int MaxRemembered = 100;

    // Opens the ini file at the given path (owned as a child of parent, or by this object).
    explicit DanmuChoices(const QString &iniPath, QObject *parent = nullptr);
    ~DanmuChoices();
    DanmuChoices(const DanmuChoices &) = delete;
    DanmuChoices &operator=(const DanmuChoices &) = delete;

    QSettings *settings() const { return _settings; }

    void saveLastDanmu(int type, const std::optional<QString> &source = std::nullopt);
    // None when nothing was ever saved.
    std::optional<LastDanmu> lastDanmu() const;

    // The remembered choice for the item or its season whose address is one of the configured
    // service addresses; none without settings, with remembering off or without an item.
    std::optional<RememberedDanmu> findDanmuRemember(const std::optional<DanmuConfig> &config,
                                                     const std::optional<Item> &item) const;
    // Stores (or replaces) the choice for the item or its season; nothing without an item, or for
    // an episode of a season that has no episode number.
    void rememberDanmu(const std::optional<Item> &item, const QString &baseUrl,
                       const std::optional<QString> &bangumiId, int animeId, qint64 episodeId);

    QList<RememberedDanmu> readDanmuRemembers() const;
    void writeDanmuRemembers(const QList<RememberedDanmu> &records);

    // The folder of the ini file: $CONFIG_DIR, else the system's application configuration folder.
    static QString defaultConfigFolder();
    static QString defaultIniPath();

private:
    QSettings *_settings = nullptr;
    bool _ownsSettings = false;
};
