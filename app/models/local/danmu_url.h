#pragma once
// One named base address of a danmaku comment service; the service's request paths are appended to
// `url`.

#include "utils/json.h"

#include <QString>

struct DanmuUrl
{
    QString name;
    QString url;

    // Both keys must be texts; anything else fails the read.
    static DanmuUrl fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const DanmuUrl &) const = default;
};
