#pragma once
// How long a cached answer or image stays fresh (settings `responseCacheExpiredDuration`, `imageCacheExpiredDuration`).

#include <QString>
#include <QStringList>
#include <chrono>

#include "utils/enum_names.h"

class S;

enum class CacheExpiredDuration { day1,
                                  day7,
                                  day30,
                                  never };

const EnumMeta &enumMeta(CacheExpiredDuration);

// The stale period in whole days; `never` is 365,000 days, a long but finite period.
qint64 staleDays(CacheExpiredDuration value);
std::chrono::seconds stalePeriod(CacheExpiredDuration value);
// The message key of the value's label.
QString labelKey(CacheExpiredDuration value);
// The display name of the value in the language `s` was loaded in.
QString getDisplayName(CacheExpiredDuration value, const S &s);
// The same through the accessor of the last completed language load.
QString getDisplayName(CacheExpiredDuration value);
