/*
 * Maps each cache lifetime to its stored names, its length in days and seconds, and its translated
 * label.
 */
#include "models/local/cache_expired_duration.h"

#include "generated/l10n.h"

const EnumMeta &enumMeta(CacheExpiredDuration)
{
    // Built on the first call and shared afterwards; the names stand in the enumerators' order, so
    // day30 is third in both.
    static const EnumMeta meta{QStringLiteral("CacheExpiredDuration"), {QStringLiteral("day1"), QStringLiteral("day7"), QStringLiteral("day30"), QStringLiteral("never")}};
    return meta;
}

qint64 staleDays(CacheExpiredDuration value)
{
    switch (value) {
    case CacheExpiredDuration::day1:
        return 1;
    case CacheExpiredDuration::day7:
        return 7;
    case CacheExpiredDuration::day30:
        return 30;
    case CacheExpiredDuration::never:
        return 365000;
    }
    // Reached for a value outside the enumerators, for example from a cast; it gets the shortest
    // period.
    return 1;
}

std::chrono::seconds stalePeriod(CacheExpiredDuration value)
{
    // 7 days give 604800 seconds; `never` gives 31,536,000,000, which exceeds 32 bits, so the
    // product relies on the qint64 from staleDays.
    return std::chrono::seconds(staleDays(value) * 86400);
}

QString labelKey(CacheExpiredDuration value)
{
    switch (value) {
    case CacheExpiredDuration::day1:
        return QStringLiteral("day1");
    case CacheExpiredDuration::day7:
        return QStringLiteral("day7");
    case CacheExpiredDuration::day30:
        return QStringLiteral("day30");
    case CacheExpiredDuration::never:
        return QStringLiteral("never");
    }
    return QStringLiteral("day1");
}

QString getDisplayName(CacheExpiredDuration value, const S &s)
{
    switch (value) {
    case CacheExpiredDuration::day1:
        return s.day1();
    case CacheExpiredDuration::day7:
        return s.day7();
    case CacheExpiredDuration::day30:
        return s.day30();
    case CacheExpiredDuration::never:
        return s.never();
    }
    // Unlike labelKey, which falls back to "day1", an unknown value gives an empty label.
    return QString();
}

QString getDisplayName(CacheExpiredDuration value)
{
    return getDisplayName(value, S::current());
}
