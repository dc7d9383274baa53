/*
 * Decides which version of an item to play and which track to start with. For versions, an
 * explicit request is tried first, and the user's rule lines then narrow the list one after
 * another until a single source is left or the lines run out. For tracks, the request is tried
 * first, then the preferred language, then the server's default flag, then the first track. Both
 * parts work on lists in the order given, which settles ties, and both return an empty optional
 * when there is nothing to choose or the request is for none.
 */
#include "playbackselection.h"

#include <QRegularExpression>

#include <algorithm>

namespace playback {

// ---- media sources ----------------------------------------------------------------------------

QList<MediaStream> streamsOfType(const MediaSource &source, const QString &type)
{
    // The order must be kept: a position in this list is the stream index that findBestTrack()
    // takes and that the session remembers between files.
    QList<MediaStream> out;
    for (const MediaStream &s : source.MediaStreams) {
        if (s.Type == type)
            out << s;
    }
    return out;
}

namespace {

std::optional<MediaStream> firstVideoStream(const MediaSource &source)
{
    for (const MediaStream &s : source.MediaStreams) {
        if (s.Type == QLatin1String("Video"))
            return s;
    }
    return std::nullopt;
}

bool videoRangeContains(const MediaSource &source, const QString &needle)
{
    const auto video = firstVideoStream(source);
    // Looks for a part of the text, so "hdr" also matches a range such as "HDR10". Only the first
    // video stream counts.
    return video && video->VideoRange.contains(needle, Qt::CaseInsensitive);
}

struct Groups
{
    // Ties are kept together, and a source can be in both lists: when all values are equal, every
    // source that has one is both highest and lowest.
    QList<MediaSource> high;
    QList<MediaSource> low;
};

// The sources that share the highest and the lowest value of a key; both empty with fewer than
// two sources that have the value at all.
template <typename Key>
Groups groupsBy(const QList<MediaSource> &sources, Key key, bool (*has)(const MediaSource &))
{
    QList<MediaSource> with;
    for (const MediaSource &s : sources) {
        if (has(s))
            with << s;
    }
    Groups g;
    if (with.size() < 2)
        return g;
    // Descending order puts the highest value first and the lowest last. Bitrates 8, 8, 3 and 0
    // lose the 0 beforehand, then give the two 8s as high and the 3 as low.
    std::stable_sort(with.begin(), with.end(), [&](const MediaSource &a, const MediaSource &b) { return key(a) > key(b); });
    const auto top = key(with.first());
    const auto bottom = key(with.last());
    for (const MediaSource &s : with) {
        if (key(s) == top)
            g.high << s;
        if (key(s) == bottom)
            g.low << s;
    }
    return g;
}

bool lineMatches(const QString &line, const MediaSource &source, const Groups &bitrate, const Groups &frames)
{
    if (line.startsWith(QLatin1Char('/')) && line.endsWith(QLatin1Char('/'))) {
        // "/4k|2160p/" becomes the pattern 4k|2160p. A line of one or two slashes gives an empty
        // pattern, which matches every name.
        const QString pattern = line.length() <= 2 ? QString() : line.mid(1, line.length() - 2);
        const QRegularExpression rx(pattern, QRegularExpression::CaseInsensitiveOption);
        // An invalid pattern matches no source, so the line has no effect on the choice.
        if (!rx.isValid())
            return false;
        return rx.match(source.Name).hasMatch();
    }
    const QString trimmed = line.trimmed();
    if (line == QLatin1String("%DolbyVision%") && videoRangeContains(source, QStringLiteral("dolbyvision")))
        return true;
    if (line == QLatin1String("%HDR%") && videoRangeContains(source, QStringLiteral("hdr")))
        return true;
    if (line == QLatin1String("%SDR%") && videoRangeContains(source, QStringLiteral("sdr")))
        return true;
    if (trimmed == QLatin1String("%HighBitrate%") && bitrate.high.contains(source))
        return true;
    if (trimmed == QLatin1String("%LowBitrate%") && bitrate.low.contains(source))
        return true;
    if (trimmed == QLatin1String("%HighFrameRate%") && frames.high.contains(source))
        return true;
    if (trimmed == QLatin1String("%LowFrameRate%") && frames.low.contains(source))
        return true;
    // Also reached by a keyword whose own test failed; the keyword is then looked for literally in
    // the name.
    return source.Name.contains(line, Qt::CaseInsensitive);
}

}   // namespace

int frameRate(const MediaSource &source)
{
    const auto video = firstVideoStream(source);
    if (!video || !video->AverageFrameRate)
        return 0;
    const float f = *video->AverageFrameRate;
    // The cast cuts off the fraction, so half is added first: 23.976 becomes 24.476 and then 24.
    // Sources at 23.976 and 24 thus fall into the same frame-rate group.
    return int(f >= 0 ? f + 0.5f : f - 0.5f);
}

std::optional<MediaSource> getPreferredVersion(const QList<MediaSource> &sources, const QString &rules)
{
    const QString text = rules.trimmed();
    if (text.isEmpty() || sources.isEmpty())
        return std::nullopt;

    // The groups are built from all sources, not from the narrowed pool. If an earlier line has
    // dropped the source with the highest bitrate, "%HighBitrate%" matches nothing left in the
    // pool and is passed over.
    const Groups bitrate = groupsBy(
        sources, [](const MediaSource &s) { return s.Bitrate; }, [](const MediaSource &s) { return s.Bitrate != 0; });
    const Groups frames = groupsBy(
        sources, [](const MediaSource &s) { return frameRate(s); },
        [](const MediaSource &s) {
            const auto video = firstVideoStream(s);
            return video && video->AverageFrameRate && *video->AverageFrameRate > 0;
        });

    QList<MediaSource> pool = sources;
    bool narrowed = false;
    // Each line tests only what the lines before left over. With "4K HDR", "4K SDR" and "1080p",
    // the line "4K" leaves two sources and a following "SDR" returns the second. A line without a
    // match leaves the pool as it was, so one failing rule doesn't undo the others.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        QList<MediaSource> matches;
        for (const MediaSource &s : pool) {
            if (lineMatches(line, s, bitrate, frames))
                matches << s;
        }
        if (matches.size() == 1)
            return matches.first();
        if (matches.size() > 1) {
            pool = matches;
            narrowed = true;
        }
    }
    // Several sources are still equal under the rules, and the first in the given order is taken.
    // Without this flag, rules that matched nothing would look like a choice of the first source.
    if (narrowed)
        return pool.first();
    return std::nullopt;
}

std::optional<MediaSource> selectMediaSource(const PlaybackInfo &info, const std::optional<QString> &sourceId,
                                             const std::optional<int> &sourceIndex,
                                             const std::optional<QString> &sourceName, const QString &rules)
{
    const QList<MediaSource> &sources = info.MediaSources;
    // An id that isn't found is no error; the search goes on with the name. An episode switch
    // passes no id, only the name and index of the version that was playing.
    if (sourceId && !sourceId->isEmpty()) {
        for (const MediaSource &s : sources) {
            if (s.Id == *sourceId)
                return s;
        }
    }
    if (sourceName && !sourceName->isEmpty()) {
        for (const MediaSource &s : sources) {
            if (s.Name.compare(*sourceName, Qt::CaseInsensitive) == 0)
                return s;
        }
    }
    // The index may come from another episode's source list, so it must be checked against this
    // one.
    if (sourceIndex && *sourceIndex >= 0 && *sourceIndex < sources.size())
        return sources.at(*sourceIndex);
    if (auto preferred = getPreferredVersion(sources, rules))
        return preferred;
    if (!sources.isEmpty())
        return sources.first();
    return std::nullopt;
}

// ---- tracks -----------------------------------------------------------------------------------

QList<Track> realTracks(const QList<Track> &tracks)
{
    QList<Track> out;
    for (const Track &t : tracks) {
        // An external subtitle that libmpv hasn't loaded yet also has id -1, but it carries a
        // server stream and must stay selectable.
        if (t.id != -1 || t.mediaStream || t.externalFilename)
            out << t;
    }
    return out;
}

namespace {

struct LanguageTexts
{
    QString displayLanguage;
    QString code;
};

std::optional<LanguageTexts> languageTexts(int code)
{
    switch (code) {
    // All Chinese settings share the code "chi", so only the display language can tell simplified
    // from traditional. That is why findBestTrack() compares display names before codes.
    case PlayerCodes::LangChs:
        return LanguageTexts{QStringLiteral("chinese simplified"), QStringLiteral("chi")};
    case PlayerCodes::LangCht:
        return LanguageTexts{QStringLiteral("chinese traditional"), QStringLiteral("chi")};
    case PlayerCodes::LangChi:
        return LanguageTexts{QStringLiteral("chinese simplified"), QStringLiteral("chi")};
    case PlayerCodes::LangEng:
        return LanguageTexts{QStringLiteral("english"), QStringLiteral("eng")};
    case PlayerCodes::LangJpn:
        return LanguageTexts{QStringLiteral("japanese"), QStringLiteral("jpn")};
    case PlayerCodes::LangKor:
        return LanguageTexts{QStringLiteral("korean"), QStringLiteral("kor")};
    default:
        return std::nullopt;
    }
}

}   // namespace

std::optional<Track> findBestTrack(const QList<Track> &tracks, const TrackRequest &request,
                                   const QList<MediaStream> &sourceStreams)
{
    // A requested position counts the server's streams of the kind. libmpv may count the tracks
    // differently (an extra or a missing stream), so the position is first turned into the server
    // stream and then into the track carrying it.
    const auto atPosition = [&](int position) -> std::optional<Track> {
        if (position < 0)
            return std::nullopt;
        // With server streams A, B and tracks extra, A, B, position 1 means B and gives the third
        // track. Taking the track at index 1 directly would give A.
        if (position < sourceStreams.size()) {
            const MediaStream &stream = sourceStreams.at(position);
            for (const Track &t : tracks) {
                if (t.mediaStream && *t.mediaStream == stream)
                    return t;
            }
        }
        if (position < tracks.size())
            return tracks.at(position);
        return std::nullopt;
    };

    // Off is settled before the language, so a remembered language can't turn the track on again.
    if (request.position && *request.position == -1)
        return std::nullopt;
    // Position and language together are the surest match and can tell two tracks of one language
    // apart. If they disagree, language wins: for position 1 and "jpn", where position 1 is now
    // "eng", the next step takes the first "jpn" track.
    if (request.position && request.language) {
        const auto t = atPosition(*request.position);
        if (t && t->lang && *t->lang == *request.language)
            return t;
    }
    if (request.language) {
        for (const Track &t : tracks) {
            if (t.lang.value_or(QString()) == *request.language)
                return t;
        }
    }
    if (request.position) {
        if (const auto t = atPosition(*request.position))
            return t;
    }
    // Must come before the default-flag and first-track steps, which would otherwise switch on a
    // track the user wants off.
    if (request.preferredCode == PlayerCodes::LangOff)
        return std::nullopt;
    if (const auto texts = languageTexts(request.preferredCode)) {
        const auto pass = [&](auto predicate) -> std::optional<Track> {
            for (const Track &t : tracks) {
                if (t.mediaStream && predicate(*t.mediaStream))
                    return t;
            }
            return std::nullopt;
        };
        // Four passes from strict to loose: display name with the default flag, display name
        // alone, code with the flag, code alone. For traditional Chinese the last two may
        // therefore settle for another "chi" track.
        if (auto t = pass([&](const MediaStream &s) { return s.IsDefault && s.DisplayLanguage.toLower() == texts->displayLanguage; }))
            return t;
        if (auto t = pass([&](const MediaStream &s) { return s.DisplayLanguage.toLower() == texts->displayLanguage; }))
            return t;
        if (auto t = pass([&](const MediaStream &s) { return s.IsDefault && s.Language.toLower() == texts->code; }))
            return t;
        if (auto t = pass([&](const MediaStream &s) { return s.Language.toLower() == texts->code; }))
            return t;
    }
    for (const Track &t : tracks) {
        if (t.mediaStream && t.mediaStream->IsDefault)
            return t;
    }
    // With any real track present, an empty result can only come from position -1 or the off
    // setting; the session then applies the off track.
    if (!tracks.isEmpty())
        return tracks.first();
    return std::nullopt;
}

}   // namespace playback
