/*
 * Picks a media source or a starting track by trying rules in order and returning at the first
 * hit. An id, name, position or language that matches nothing is no error: control falls through
 * to the next rule. No state is kept between calls.
 */
#include "pages/player/player_choice.h"

#include "models/extension_choice.h"

namespace player_choice {

std::optional<MediaSource> _findBestSource(const QList<MediaSource> &sources, const std::optional<QString> &sourceId,
                                           std::optional<qint64> position, const std::optional<QString> &sourceName,
                                           const QString &preferredVersion)
{
    if (sources.isEmpty())
        return std::nullopt;
    if (sourceId) {
        for (const MediaSource &source : sources)
            if (source.id == *sourceId)
                return source;
    }
    if (sourceName) {
        for (const MediaSource &source : sources)
            if (source.name == *sourceName)
                return source;
    }
    // Out of range, -1 included, falls through here; for tracks -1 means none.
    if (position && *position >= 0 && *position < sources.size())
        return sources.at(*position);
    if (const std::optional<MediaSource> preferred = getPreferredVersion(sources, preferredVersion))
        return preferred;
    return sources.first();
}

std::optional<Track> _findBestTrack(const QList<Track> &tracks, std::optional<qint64> position,
                                    const std::optional<QString> &language, StreamLanguage preference)
{
    // Tested before the language, which would otherwise bring a track back.
    if (position && *position == -1)
        return std::nullopt;
    const bool inside = position && *position >= 0 && *position < tracks.size();
    // With eng, jpn, eng, position 2 and "eng" give the third track, not the first.
    if (inside && language && tracks.at(*position).lang == *language)
        return tracks.at(*position);
    if (language) {
        for (const Track &track : tracks)
            if (track.lang == *language)
                return track;
    }
    if (inside)
        return tracks.at(*position);
    // Reached only without a usable remembered choice, so such a choice overrides `off`.
    if (preference == StreamLanguage::off)
        return std::nullopt;
    if (preference != StreamLanguage::def) {
        // The same language rules as the detail page, over the server streams of the tracks.
        QList<MediaStream> streams;
        for (const Track &track : tracks)
            if (track.mediaStream)
                streams.append(*track.mediaStream);
        // The rules return a stream, so its track is found again by equality.
        if (const std::optional<MediaStream> preferred = getPreferredStream(streams, preference)) {
            for (const Track &track : tracks)
                if (track.mediaStream && *track.mediaStream == *preferred)
                    return track;
        }
    }
    for (const Track &track : tracks)
        if (track.mediaStream && track.mediaStream->isDefault.value_or(false))
            return track;
    if (tracks.isEmpty())
        return std::nullopt;
    return tracks.first();
}

bool isRealTrack(const Track &track)
{
    // All three conditions must hold: an entry numbered -1 with an external file is still real.
    return !(track.id == -1 && !track.mediaStream && !track.externalFilename);
}

}   // namespace player_choice
