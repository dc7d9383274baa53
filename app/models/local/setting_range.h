#pragma once

// The range of a number setting: what the settings screen offers for it, what a stored value is
// brought into when the settings are read (a stored cover scale of 50 would make one tile wider
// than any window; a stored volume of 500 or a speed of 1e9 would reach the players), and what the
// screen's writers accept. Each record lists the ranges of its fields once, beside its fields
// (ZELVO_..._RANGES(X), entries X(field, minimum, maximum)); the settings screen reads them from
// there.

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <type_traits>

struct SettingRange
{
    double minimum = 0;
    double maximum = 0;

    constexpr bool contains(double value) const { return value >= minimum && value <= maximum; }

    double clamped(double value) const
    {
        if (std::isnan(value))
            return minimum;
        return std::clamp(value, minimum, maximum);
    }
    // Whole-number fields: the nearest whole number inside the range.
    qint64 clamped(qint64 value) const
    {
        return std::clamp(value, qint64(std::ceil(minimum)), qint64(std::floor(maximum)));
    }
};

// The record's fields listed in `RANGES(X)` brought into their ranges, in place.
#define ZELVO_CLAMP_INTO_RANGES(RANGES, record)                                              \
    do {                                                                                     \
        auto &zelvoRecord = (record);                                                        \
        using ZelvoRanges = typename std::remove_reference_t<decltype(zelvoRecord)>::Ranges; \
        RANGES(ZELVO_CLAMP_ONE_INTO_RANGE)                                                   \
    } while (false)
#define ZELVO_CLAMP_ONE_INTO_RANGE(name, minimum, maximum) \
    zelvoRecord.name = ZelvoRanges::name.clamped(zelvoRecord.name);

// The struct `Ranges` of a record: one constant SettingRange per entry of `RANGES(X)`.
#define ZELVO_SETTING_RANGE_MEMBER(name, minimum, maximum) static constexpr SettingRange name{minimum, maximum};
