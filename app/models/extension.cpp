#include "models/extension.h"

#include <QStringList>

#include <cmath>

#include "utils/number_text.h"

namespace {

// The shared algorithm of readable sizes.
QString readableSize(double value, std::optional<int> digitGroups, bool isZero, const QStringList &units)
{
    const int last = int(units.size()) - 1;
    // A computed unit position beyond the units (a value below 1, or of 1024^5 and more) takes the
    // nearest unit rather than failing.
    auto clampGroups = [last](int g) { return g < 0 ? 0 : (g > last ? last : g); };

    if (isZero)
        return QStringLiteral("0") + units.at(clampGroups(digitGroups.value_or(0)));

    int groups;
    if (digitGroups && *digitGroups >= 0 && *digitGroups <= last) {
        groups = *digitGroups;
    } else {
        // A unit position outside the units is a caller's slip: pick the unit the value calls for.
        // Computed in double precision through base-10 logarithms; this puts some exact powers of
        // 1024 one unit lower (1,073,741,824 bytes show as "1,024 MB"), which is the form users know.
        constexpr double ln10 = 2.302585092994046;
        groups = int(std::floor((std::log(value) / ln10) / (std::log(1024.0) / ln10)));
    }
    groups = clampGroups(groups);
    qint64 divisor = 1;
    for (int i = 0; i < groups; ++i)
        divisor *= 1024;
    return formatGroupedNumber(value / double(divisor)) + u' ' + units.at(groups);
}

}   // namespace

namespace FileFormatter {

QString readableFileSize(double value, std::optional<int> digitGroups)
{
    static const QStringList units{QStringLiteral("B"), QStringLiteral("KB"), QStringLiteral("MB"),
                                   QStringLiteral("GB"), QStringLiteral("TB")};
    return readableSize(value, digitGroups, !(value > 0), units);
}

QString readableBitRateSize(qint64 value, std::optional<int> digitGroups)
{
    static const QStringList units{QStringLiteral("bps"), QStringLiteral("Kbps"), QStringLiteral("Mbps"),
                                   QStringLiteral("Gbps"), QStringLiteral("Tbps")};
    return readableSize(double(value), digitGroups, value < 1, units);
}

}   // namespace FileFormatter

namespace DurationExtension {

Duration createInTimeTicks(qint64 ticks)
{
    return Duration(ticks / 10);   // C++ division already cuts toward zero
}

qint64 inTimeTicks(Duration duration)
{
    return qint64(duration.count()) * 10;
}

Duration clamp(Duration duration, Duration max)
{
    if (duration < Duration::zero())
        return Duration::zero();
    if (duration > max)
        return max;
    return duration;
}

}   // namespace DurationExtension

namespace DateTimeExtension {

qint64 inTimeTicks(const DateTime &dateTime)
{
    return dateTime.microsecondsSinceEpoch() * 10;
}

}   // namespace DateTimeExtension
