/*
 * Turns libmpv's track list into the session's tracks and ties them to the stream descriptions of
 * the media server. Parsed tracks carry no stream yet; attachMediaStreams fills that in
 * afterwards, changing the caller's list in place. It does not look at a track's type, so the
 * tracks and streams passed in one call must be of the same kind. No state is kept between calls.
 */
#include "playbacktracks.h"

#include "tracklist.h"

namespace playback {

// ---- tracks -----------------------------------------------------------------------------------

QList<Track> parseTrackList(const QString &trackListJson)
{
    // Every entry counts, read leniently (without an id it is track 0); "main-selection" 1 marks
    // the secondary subtitle.
    constexpr TrackListRules rules{.dropWithoutId = false, .strict = false, .mainSelectionIsSecondary = true};
    QList<Track> out;
    // The leading "::" picks the global parser; without it the name would resolve to this very
    // function. Text that cannot be parsed gives an empty list here, not an error.
    for (const MpvTrack &entry : ::parseTrackList(trackListJson, rules).value_or(QList<MpvTrack>())) {
        Track t;
        t.type = entry.type;
        t.id = int(entry.id);
        t.external = entry.external;
        t.externalFilename = entry.externalFilename;
        t.title = entry.title;
        t.lang = entry.lang;
        t.selected = entry.selected;
        t.secondarySelected = entry.secondarySelected;
        out << t;
    }
    return out;
}

Track offAudioTrack()
{
    Track t;
    t.type = QStringLiteral("audio");
    t.id = -1;
    return t;
}

Track offSubtitleTrack()
{
    Track t;
    t.type = QStringLiteral("sub");
    t.id = -1;
    return t;
}

QString externalStreamUrl(const QString &server, const MediaStream &stream)
{
    return stream.DeliveryUrl.isEmpty() ? QString() : server + stream.DeliveryUrl;
}

void attachMediaStreams(const QString &kind, QList<Track> &tracks, const QList<MediaStream> &streams,
                        bool withExternal, const QString &server)
{
    // Positions are kept rather than copies, because the entries of the caller's list are what
    // gets written below.
    QList<int> internalTracks;
    for (int i = 0; i < tracks.size(); ++i) {
        if (!tracks.at(i).external)
            internalTracks << i;
    }
    QList<MediaStream> internalStreams;
    QList<MediaStream> externalStreams;
    for (const MediaStream &s : streams) {
        if (s.IsExternal.value_or(false))
            externalStreams << s;
        else
            internalStreams << s;
    }
    // Only a one-to-one count says which track is which stream; otherwise nothing is matched.
    if (internalTracks.size() == internalStreams.size()) {
        // Pairs by order alone: with internal tracks at positions 0 and 2 and two internal
        // streams, the first stream goes to track 0 and the second to track 2. Two tracks against
        // three streams leave all of them unmatched.
        for (int i = 0; i < internalTracks.size(); ++i)
            tracks[internalTracks.at(i)].mediaStream = internalStreams.at(i);
    }
    if (!withExternal)
        return;
    for (const MediaStream &s : externalStreams) {
        // The whole address has to be equal, server part included, so the server text must be the
        // one the file was loaded with.
        const QString address = externalStreamUrl(server, s);
        bool found = false;
        for (Track &t : tracks) {
            if (t.externalFilename && *t.externalFilename == address) {
                t.mediaStream = s;
                found = true;
                break;
            }
        }
        if (!found) {
            // The id -1 is also that of the off entries; the external flag and the attached stream
            // tell a placeholder apart.
            Track placeholder;
            placeholder.type = kind;
            placeholder.id = -1;
            placeholder.external = true;
            placeholder.mediaStream = s;
            tracks << placeholder;
        }
    }
}

QString placeholderTitle(const MediaStream &stream)
{
    return externalTrackTitle(stream.DisplayTitle, stream.Title, stream.DisplayLanguage, stream.Language);
}

}   // namespace playback
