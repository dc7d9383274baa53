/*
 * Converts preferred-version tags to their rule text and back, and to localised labels. Both text
 * directions share one table whose positions are the enumeration's numeric values, while the
 * labels come from an S object.
 */
#include "models/local/preferred_version_tag.h"

#include "generated/l10n.h"

#include <array>

namespace {

// Indexed by the numeric value of PreferredVersionTag, so the order must follow the enumeration:
// hdr is 1 and finds "%HDR%".
constexpr std::array<const char *, 7> kTexts = {
    "%DolbyVision%",
    "%HDR%",
    "%SDR%",
    "%HighBitrate%",
    "%LowBitrate%",
    "%HighFrameRate%",
    "%LowFrameRate%",
};

}   // namespace

namespace PreferredVersionTags {

const QList<PreferredVersionTag> &values()
{
    static const QList<PreferredVersionTag> all = {
        PreferredVersionTag::dolbyVision,
        PreferredVersionTag::hdr,
        PreferredVersionTag::sdr,
        PreferredVersionTag::highBitrate,
        PreferredVersionTag::lowBitrate,
        PreferredVersionTag::highFrameRate,
        PreferredVersionTag::lowFrameRate,
    };
    return all;
}

QString text(PreferredVersionTag tag)
{
    return QString::fromLatin1(kTexts[size_t(tag)]);
}

std::optional<PreferredVersionTag> fromText(const QString &line)
{
    // The matching position is the tag's value: "%SDR%" is found at 2 and becomes sdr, while a
    // line with extra spaces matches nothing.
    for (size_t i = 0; i < kTexts.size(); ++i) {
        if (line == QLatin1StringView(kTexts[i]))
            return PreferredVersionTag(i);
    }
    return std::nullopt;
}

QString getDisplayName(PreferredVersionTag tag, const S &s)
{
    switch (tag) {
    case PreferredVersionTag::dolbyVision:
        return s.dolbyVisionPreferred();
    case PreferredVersionTag::hdr:
        return s.hdrPreferred();
    case PreferredVersionTag::sdr:
        return s.sdrPreferred();
    case PreferredVersionTag::highBitrate:
        return s.highBitratePreferred();
    case PreferredVersionTag::lowBitrate:
        return s.lowBitratePreferred();
    case PreferredVersionTag::highFrameRate:
        return s.highFrameRatePreferred();
    case PreferredVersionTag::lowFrameRate:
        return s.lowFrameRatePreferred();
    }
    // Reached only by a number that is no enumerator.
    return {};
}

QString getDisplayName(PreferredVersionTag tag)
{
    return getDisplayName(tag, S::current());
}

}   // namespace PreferredVersionTags
