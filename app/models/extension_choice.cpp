/*
 * Picks a version or a stream by running rules in order over a list and returning a copy of the
 * winner, or none. For versions, each rule line filters the candidates left by the lines before
 * it, while the highest and lowest groups behind the bitrate and frame rate tags are worked out
 * once beforehand. For streams the rules are fixed, and the first stream to meet the strongest
 * rule wins. The functions keep no state of their own.
 */
#include "models/extension_choice.h"

#include <algorithm>
#include <functional>

#include "models/local/preferred_version_tag.h"
#include "utils/reg_exp.h"

namespace {

// The pointer reaches into source and is good only while that object lives unchanged. A stream
// without a type is passed over, and the type must match in case.
const MediaStream *firstVideoStream(const MediaSource &source)
{
    for (const MediaStream &stream : source.mediaStreams) {
        if (stream.type && *stream.type == QLatin1StringView("Video"))
            return &stream;
    }
    return nullptr;
}

// The versions holding the highest and the lowest value of `key` among those `counts` accepts;
// both empty unless at least two versions count.
template <class Counts, class Key>
std::pair<QList<MediaSource>, QList<MediaSource>> extremeGroups(const QList<MediaSource> &versions, Counts counts,
                                                                Key key)
{
    QList<MediaSource> counted;
    for (const MediaSource &v : versions) {
        if (counts(v))
            counted.append(v);
    }
    // With a single counted version, highest and lowest would be the same one and tell nothing
    // apart.
    if (counted.size() < 2)
        return {};
    const auto [minIt, maxIt] = std::minmax_element(counted.cbegin(), counted.cend(), [&](const auto &a, const auto &b) {
        return key(a) < key(b);
    });
    const auto lowest = key(*minIt);
    const auto highest = key(*maxIt);
    QList<MediaSource> high;
    QList<MediaSource> low;
    // Ties stay in: rates 4, 8 and 8 give a high group of two and a low group of one. When all are
    // equal, both groups hold every counted version.
    for (const MediaSource &v : counted) {
        if (key(v) == highest)
            high.append(v);
        if (key(v) == lowest)
            low.append(v);
    }
    return {high, low};
}

bool isSdr(const MediaSource &source)
{
    const MediaStream *video = firstVideoStream(source);
    return video && video->videoRange && video->videoRange->toLower().contains(QLatin1StringView("sdr"));
}

}   // namespace

std::optional<MediaSource> getPreferredVersion(const QList<MediaSource> &versions, const QString &preferredVersion)
{
    const QString rules = preferredVersion.trimmed();
    if (rules.isEmpty() || versions.isEmpty())
        return std::nullopt;

    // Taken over all versions, not over the remaining candidates.
    const auto [highBitrate, lowBitrate] = extremeGroups(
        versions, [](const MediaSource &v) { return v.bitrate != 0; }, [](const MediaSource &v) { return v.bitrate; });
    // Versions without a positive average rate stay out, so an unknown rate can't pass as the
    // lowest.
    const auto [highFrameRate, lowFrameRate] = extremeGroups(
        versions,
        [](const MediaSource &v) {
            const MediaStream *video = firstVideoStream(v);
            return video && video->averageFrameRate.value_or(0.0) > 0.0;
        },
        [](const MediaSource &v) { return v.getFrameRate(); });

    QList<MediaSource> candidates = versions;
    bool anyLineMatched = false;
    const QStringList lines = rules.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;

        const bool isPattern = line.startsWith(QLatin1Char('/')) && line.endsWith(QLatin1Char('/'));
        // A single "/" has no pattern between its slashes and matches nothing.
        const bool patternUsable = isPattern && line.size() >= 2;
        const RegExp pattern = patternUsable ? RegExp::userPattern(QStringView(line).mid(1, line.size() - 2)) : RegExp();
        const auto tag = PreferredVersionTags::fromText(line);
        const QString lowerLine = line.toLower();

        auto matches = [&](const MediaSource &candidate) {
            if (isPattern)
                return patternUsable && pattern.hasMatch(candidate.name);
            // A version that fails the tag still goes on to the text test below, where a name
            // containing the tag's own text matches.
            if (tag) {
                bool tagHolds = false;
                switch (*tag) {
                case PreferredVersionTag::dolbyVision:
                    tagHolds = candidate.isDolbyVision();
                    break;
                case PreferredVersionTag::hdr:
                    tagHolds = candidate.isHDR();
                    break;
                case PreferredVersionTag::sdr:
                    tagHolds = isSdr(candidate);
                    break;
                case PreferredVersionTag::highBitrate:
                    tagHolds = highBitrate.contains(candidate);
                    break;
                case PreferredVersionTag::lowBitrate:
                    tagHolds = lowBitrate.contains(candidate);
                    break;
                case PreferredVersionTag::highFrameRate:
                    tagHolds = highFrameRate.contains(candidate);
                    break;
                case PreferredVersionTag::lowFrameRate:
                    tagHolds = lowFrameRate.contains(candidate);
                    break;
                }
                if (tagHolds)
                    return true;
            }
            return candidate.name.toLower().contains(lowerLine);
        };

        QList<MediaSource> matched;
        for (const MediaSource &candidate : std::as_const(candidates)) {
            if (matches(candidate))
                matched.append(candidate);
        }
        if (matched.size() == 1)
            return matched.first();
        // No match leaves the candidates as they were. With A, B and C, a line matching A and B
        // narrows to those two, a line matching none changes nothing, and a later line matching
        // only B returns B.
        if (matched.size() >= 2) {
            candidates = matched;
            anyLineMatched = true;
        }
    }
    // Several candidates may remain after the last line. Filtering kept their order, so the
    // earliest in versions wins.
    return anyLineMatched ? std::optional<MediaSource>(candidates.first()) : std::nullopt;
}

std::optional<MediaStream> getPreferredStream(const QList<MediaStream> &streams, StreamLanguage language)
{
    if (language == StreamLanguage::def) {
        for (const MediaStream &stream : streams) {
            if (stream.isDefault.value_or(false))
                return stream;
        }
        return std::nullopt;
    }

    const QString displayText = displayLanguageText(language);
    const QString code = languageCode(language);
    // Only the field is lower-cased, so expected must already be in lower case to match.
    auto fieldIs = [](const std::optional<QString> &field, const QString &expected) {
        return field && field->toLower() == expected;
    };
    const std::function<bool(const MediaStream &)> rules[] = {
        [&](const MediaStream &s) { return s.isDefault.value_or(false) && fieldIs(s.displayLanguage, displayText); },
        [&](const MediaStream &s) { return fieldIs(s.displayLanguage, displayText); },
        [&](const MediaStream &s) { return s.isDefault.value_or(false) && fieldIs(s.language, code); },
        [&](const MediaStream &s) { return fieldIs(s.language, code); },
    };
    // The rules form the outer loop so that a stronger rule met by a late stream beats a weaker
    // one met by an early stream.
    for (const auto &rule : rules) {
        for (const MediaStream &stream : streams) {
            if (rule(stream))
                return stream;
        }
    }
    return std::nullopt;
}

// Lets the same release of two episodes compare equal: S01E02 4K and S01e03 4K both become s01 4k.
// At most two digits go with the mark, so E100 leaves a 0 behind.
bool equalsVersionName(const QString &name, const std::optional<QString> &other)
{
    if (!other)
        return false;
    const RegExp episodeMark(QStringLiteral(R"([Ee]\d{1,2})"));
    return episodeMark.replaceAll(name, QString()).toLower() == episodeMark.replaceAll(*other, QString()).toLower();
}
