#pragma once
// The server's counts of films, series and episodes.

#include "utils/json.h"

struct LibraryCounts
{
    qint64 movieCount = 0;
    qint64 seriesCount = 0;
    qint64 episodeCount = 0;

    static LibraryCounts fromJson(const Json &json);
    Json toJson() const;
};
