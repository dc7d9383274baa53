/*
 * Filters, orders and marks the copies that a dialog lists. Candidates that fail a filter are
 * dropped first; the preferred version and the highest bit rate are then taken from those left, so
 * changing a filter can move both marks. A candidate must satisfy every filter, while within one
 * filter a single matching option is enough. The chosen options live in one object shared by all
 * callers.
 */
#include "pages/media_info/other_source_dialog.h"

#include "models/extension_choice.h"

#include <algorithm>

// The size matters as well: passes() takes a choice of the same size as everything chosen and
// skips the test, so a choice must not hold an option twice.
const QList<OtherSourceResolutionFilter> OtherSourceFilters::resolutionOptions{
    OtherSourceResolutionFilter::_8k, OtherSourceResolutionFilter::_4k, OtherSourceResolutionFilter::_1080p,
    OtherSourceResolutionFilter::other};
const QList<OtherSourceVideoFilter> OtherSourceFilters::videoOptions{OtherSourceVideoFilter::dolby,
                                                                     OtherSourceVideoFilter::hdr,
                                                                     OtherSourceVideoFilter::sdr};
const QList<OtherSourceFrameRateFilter> OtherSourceFilters::frameRateOptions{
    OtherSourceFrameRateFilter::highFrameRate};
// This list also defines `other`: a source in which no stream matches a language named here.
// Adding a language narrows what `other` lets through.
const QList<StreamLanguage> OtherSourceFilters::subtitleOptions{StreamLanguage::chs, StreamLanguage::cht,
                                                                StreamLanguage::eng, StreamLanguage::jpn,
                                                                StreamLanguage::kor, StreamLanguage::other};
const QList<StreamLanguage> OtherSourceFilters::audioOptions{StreamLanguage::chi, StreamLanguage::eng,
                                                             StreamLanguage::jpn, StreamLanguage::kor,
                                                             StreamLanguage::other};

OtherSourceFilters &OtherSourceFilters::current()
{
    static OtherSourceFilters filters;
    return filters;
}

namespace {

// Same reading of languages as the preferred-stream choice: the stream's texts in lower case.
bool streamMatches(const MediaStream &stream, StreamLanguage language)
{
    // Only the stream's text is lowered, so these texts must already be lower case to match. Empty
    // ones are skipped, or a stream with an empty text would match them.
    const QString display = displayLanguageText(language);
    const QString code = languageCode(language);
    return (stream.displayLanguage && !display.isEmpty() && stream.displayLanguage->toLower() == display)
        || (stream.language && !code.isEmpty() && stream.language->toLower() == code);
}

bool languagePasses(const QList<MediaStream> &streams, const QList<StreamLanguage> &chosen,
                    const QList<StreamLanguage> &options)
{
    if (chosen.isEmpty() || chosen.size() == options.size())
        return true;
    for (StreamLanguage language : chosen) {
        // `other` judges all streams together. With only `other` chosen, English plus French
        // subtitles fail because English is listed; French alone passes, and so does a source with
        // no streams.
        if (language == StreamLanguage::other) {
            const bool anyListed = std::any_of(streams.begin(), streams.end(), [&](const MediaStream &stream) {
                return std::any_of(options.begin(), options.end(), [&](StreamLanguage listed) {
                    return listed != StreamLanguage::other && streamMatches(stream, listed);
                });
            });
            if (!anyListed)
                return true;
        } else if (std::any_of(streams.begin(), streams.end(),
                               [&](const MediaStream &stream) { return streamMatches(stream, language); })) {
            return true;
        }
    }
    return false;
}

}   // namespace

bool OtherSourceDialog::passes(const SourceWrapper &candidate, const OtherSourceFilters &filters)
{
    const MediaSource &source = candidate.source;
    using R = OtherSourceResolutionFilter;
    // An empty choice and a full one both mean no restriction. Skipping the full one loses
    // nothing, since `other` takes whatever the three named tests reject.
    if (!filters.resolution.isEmpty() && filters.resolution.size() != OtherSourceFilters::resolutionOptions.size()) {
        const bool ok = (filters.resolution.contains(R::_8k) && source.is8K())
            || (filters.resolution.contains(R::_4k) && source.is4K())
            || (filters.resolution.contains(R::_1080p) && source.is1080p())
            || (filters.resolution.contains(R::other) && !source.is8K() && !source.is4K()
                && !source.is1080p());
        if (!ok)
            return false;
    }
    using V = OtherSourceVideoFilter;
    if (!filters.video.isEmpty() && filters.video.size() != OtherSourceFilters::videoOptions.size()) {
        const bool ok = (filters.video.contains(V::dolby) && source.isDolbyVision())
            || (filters.video.contains(V::hdr) && source.isHDR())
            || (filters.video.contains(V::sdr) && !source.isHDR() && !source.isDolbyVision());
        if (!ok)
            return false;
    }
    // With a single option, a full choice is not a free pass here: a non-empty choice demands a
    // high frame rate.
    if (!filters.frameRate.isEmpty() && !source.isHighFrameRate())
        return false;
    if (!languagePasses(source.getSubtitleStreams(), filters.subtitle, OtherSourceFilters::subtitleOptions))
        return false;
    if (!languagePasses(source.getAudioStreams(), filters.audio, OtherSourceFilters::audioOptions))
        return false;
    return true;
}

QList<OtherSourceRow> OtherSourceDialog::rows(const QList<SourceWrapper> &candidates, const OtherSourceFilters &filters,
                                              const QString &preferredVersion,
                                              const std::optional<QString> &selectedSourceId,
                                              std::optional<qint64> pageServerId)
{
    QList<SourceWrapper> listed;
    for (const SourceWrapper &candidate : candidates)
        if (passes(candidate, filters))
            listed << candidate;
    QList<MediaSource> sources;
    for (const SourceWrapper &candidate : std::as_const(listed))
        sources << candidate.source;
    const std::optional<MediaSource> preferred = getPreferredVersion(sources, preferredVersion);

    // Compares the sources by value, so equal copies on different servers are all marked and
    // sorted to the top together.
    const auto isPreferred = [&](const SourceWrapper &candidate) { return preferred && candidate.source == *preferred; };
    std::stable_sort(listed.begin(), listed.end(), [&](const SourceWrapper &a, const SourceWrapper &b) {
        const bool pa = isPreferred(a);
        const bool pb = isPreferred(b);
        if (pa != pb)
            return pa;
        return a.source.bitrate > b.source.bitrate;
    });

    // Needs its own pass because the first row may be a preferred version with a lower bit rate.
    // With a preferred 8 and two others of 20, the order is 8, 20, 20 and `tagged` gives the mark
    // to the second row alone.
    qint64 top = -1;
    for (const SourceWrapper &candidate : std::as_const(listed))
        top = std::max(top, candidate.source.bitrate);
    QList<OtherSourceRow> result;
    bool tagged = false;
    for (const SourceWrapper &candidate : std::as_const(listed)) {
        OtherSourceRow row{candidate};
        if (!tagged && candidate.source.bitrate == top) {
            row.highestBitrate = true;
            tagged = true;
        }
        row.preferredVersion = isPreferred(candidate);
        // The source id must match on the page's own server. Without a selected id or a page
        // server no row is marked.
        row.current = selectedSourceId && candidate.source.id == *selectedSourceId
            && pageServerId && candidate.server.id() == pageServerId;
        result << row;
    }
    return result;
}
