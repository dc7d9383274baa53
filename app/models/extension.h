#pragma once
// Small operations on values that many screens share: readable sizes and bit rates, ticks and
// durations, list helpers.
//
// A tick is the media server's unit of time: 100 ns, so 10,000,000 ticks make a second and 10
// ticks a microsecond.

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

#include "utils/date_time.h"

// Durations are kept in whole microseconds, the finest unit a tick count converts to.
using Duration = std::chrono::microseconds;

namespace FileFormatter {

// A byte count as a readable text ("1.5 KB"). Units step by 1024: B, KB, MB, GB, TB.
// `digitGroups` fixes the unit (0 = B ... 4 = TB); none picks the unit the value calls for.
// A value of at most 0 gives "0" and the unit without a space ("0B", "0GB").
QString readableFileSize(double value, std::optional<int> digitGroups = std::nullopt);

// Bits per second as a readable text ("7.6 Mbps"). Units step by 1024 too: bps, Kbps, Mbps,
// Gbps, Tbps. A value below 1 gives "0" and the unit ("0Mbps").
QString readableBitRateSize(qint64 value, std::optional<int> digitGroups = std::nullopt);

}   // namespace FileFormatter

namespace DurationExtension {

// The duration of `ticks` ÷ 10 microseconds, the division cut toward zero (-15 ticks give -1 µs).
Duration createInTimeTicks(qint64 ticks);
// Whole microseconds × 10.
qint64 inTimeTicks(Duration duration);
// Zero for a negative duration, `max` for a longer one, else the duration itself.
Duration clamp(Duration duration, Duration max);

}   // namespace DurationExtension

namespace DateTimeExtension {

// Microseconds since 1970-01-01T00:00Z × 10 (the count starts in 1970, not in the year 1).
qint64 inTimeTicks(const DateTime &dateTime);

}   // namespace DateTimeExtension

namespace ListExtension {

// The element at `index`, or none when the index is none, negative, or not below the size.
template <class T>
std::optional<T> getOrNull(const QList<T> &list, std::optional<qint64> index)
{
    if (!index || *index < 0 || *index >= list.size())
        return std::nullopt;
    return list.at(qsizetype(*index));
}

// A new list with `separator` between each two neighbours: [a, b, c] -> [a, s, b, s, c].
template <class T>
QList<T> joinList(const QList<T> &list, const T &separator)
{
    QList<T> out;
    if (list.isEmpty())
        return out;
    out.reserve(list.size() * 2 - 1);
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            out.append(separator);
        out.append(list.at(i));
    }
    return out;
}

}   // namespace ListExtension
