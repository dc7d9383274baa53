#pragma once
// One remembered choice of version and tracks for a season or an item.

#include <QString>

#include <optional>

#include "utils/json.h"

struct RememberTrack
{
    QString serverId;   // ServerId of the item
    QString itemId;     // SeasonId of the item, or its Id when it has no season
    QString sourceId;
    QString sourceName;
    std::optional<qint64> audioIndex;   // position among the version's audio streams
    std::optional<QString> audioLang;
    std::optional<qint64> subtitleIndex;   // position among the version's subtitle streams
    std::optional<QString> subtitleLang;
    std::optional<qint64> secondarySubtitleIndex;
    std::optional<QString> secondarySubtitleLang;

    Json toJson() const;
    // Throws JsonError when a value has the wrong form.
    static RememberTrack fromJson(const Json &json);
};
