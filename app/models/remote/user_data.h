#pragma once
// The current user's state of one item: resume position, favourite, watched.

#include <QString>

#include <optional>

#include "utils/date_time.h"
#include "utils/json.h"

struct UserData
{
    std::optional<double> playedPercentage;   // percent of the item played
    qint64 playbackPositionTicks = 0;         // resume position, ticks of 100 ns
    bool isFavorite = false;
    std::optional<DateTime> lastPlayedDate;
    bool played = false;
    std::optional<qint64> unplayedItemCount;   // unwatched items below a series, season or folder

    static UserData fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const UserData &other) const;
};

size_t qHash(const UserData &value, size_t seed = 0);
