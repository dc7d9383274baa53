#pragma once
// Danmaku settings: read by the player program from its start-up file and sent back by it when the
// user changes them there.

#include "models/local/danmu_url.h"
#include "models/local/setting_range.h"
#include "models/local/settings_enums.h"
#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Base address of the DandanPlay comment service in the default service list. A build can point it
// elsewhere with -DZELVO_DANDANPLAY_BASE_URL="...".
#ifndef ZELVO_DANDANPLAY_BASE_URL
#define ZELVO_DANDANPLAY_BASE_URL "https://api.dandanplay.net"
#endif

// X(type, name, default), in declared and JSON order. textTransparency is the opacity (1.0 fully
// opaque); blockedWords holds one entry per line ("/.../" is a regular expression); baseUrls is the
// former plain address list, moved into `urls` at start.
#define ZELVO_DANMU_CONFIG_FIELDS(X)                                                          \
    X(bool, enable, true)                                                                     \
    X(qint64, maxScrollLines, 5)                                                              \
    X(qint64, maxTopLines, 3)                                                                 \
    X(qint64, maxBottomLines, 3)                                                              \
    X(qint64, maximumOnScreen, 100)                                                           \
    X(double, scrollSpeed, 1.0)                                                               \
    X(double, textScale, 1.0)                                                                 \
    X(double, textTransparency, 1.0)                                                          \
    X(bool, textBold, false)                                                                  \
    X(bool, rememberSelectedDanmu, true)                                                      \
    X(bool, mergeDuplicates, false)                                                           \
    X(bool, preventOverlap, true)                                                             \
    X(QString, blockedWords, {})                                                              \
    X(QStringList, baseUrls, {})                                                              \
    X(QList<DanmuUrl>, urls, defaultUrls())                                                   \
    X(DanmuLanguage, danmuLanguage, DanmuLanguage::original)                                  \
    X(DanmuImplementationMode, danmuImplementationMode, DanmuImplementationMode::surfaceView) \
    X(DanmuMatchMode, danmuMatchMode, DanmuMatchMode::hashAndFileName)                        \
    X(bool, visible, true)

// The ranges of its number settings (see setting_range.h); textTransparency is the opacity, shown
// as 1 to 100 %.
#define ZELVO_DANMU_CONFIG_RANGES(X) \
    X(maxScrollLines, 0, 20)         \
    X(maxTopLines, 0, 20)            \
    X(maxBottomLines, 0, 20)         \
    X(scrollSpeed, 0.1, 4.0)         \
    X(textScale, 0.1, 3.0)           \
    X(textTransparency, 0.01, 1.0)

struct DanmuConfig
{
    static QString defaultServiceName() { return QStringLiteral("弹弹Play"); }
    static QString defaultServiceUrl() { return QStringLiteral(ZELVO_DANDANPLAY_BASE_URL); }
    static QList<DanmuUrl> defaultUrls() { return {DanmuUrl{defaultServiceName(), defaultServiceUrl()}}; }

#define ZELVO_DANMU_CONFIG_MEMBER(type, name, def) type name = def;
    ZELVO_DANMU_CONFIG_FIELDS(ZELVO_DANMU_CONFIG_MEMBER)
#undef ZELVO_DANMU_CONFIG_MEMBER

    struct Ranges
    {
        ZELVO_DANMU_CONFIG_RANGES(ZELVO_SETTING_RANGE_MEMBER)
    };

    // Reading brings the ranged fields into their ranges.
    static DanmuConfig fromJson(const Json &json);
    Json toJson() const;

    // Arguments that are given replace their field. maximumOnScreen, mergeDuplicates, preventOverlap,
    // danmuImplementationMode and visible are always kept: only a record sent back by the player
    // program changes them.
    struct Changes
    {
        std::optional<bool> enable;
        std::optional<qint64> maxScrollLines;
        std::optional<qint64> maxTopLines;
        std::optional<qint64> maxBottomLines;
        std::optional<double> scrollSpeed;
        std::optional<double> textScale;
        std::optional<double> textTransparency;
        std::optional<bool> textBold;
        std::optional<bool> rememberSelectedDanmu;
        std::optional<QString> blockedWords;
        std::optional<QStringList> baseUrls;
        std::optional<QList<DanmuUrl>> urls;
        std::optional<DanmuLanguage> danmuLanguage;
        std::optional<DanmuMatchMode> danmuMatchMode;
    };
    DanmuConfig copyWith(const Changes &changes) const;

    bool operator==(const DanmuConfig &) const = default;
};
