#include "pages/player/zelvo_player_cubit.h"

#include "common/global/app_config_cubit.h"
#include "common/network/emby_urls.h"
#include "utils/extension_choice.h"

#include <exception>

ZelvoPlayerCubit::ZelvoPlayerCubit(EmbyServer server, PlaybackData data, QObject *parent)
    : Cubit<ZelvoPlayerState>(ZelvoPlayerState{}, parent), _server(std::move(server)), _data(std::move(data))
{
}

std::optional<MediaSource> ZelvoPlayerCubit::_findBestSource(const QList<MediaSource> &sources,
                                                             const std::optional<QString> &sourceId,
                                                             std::optional<qint64> position,
                                                             const std::optional<QString> &sourceName)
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
    if (position && *position >= 0 && *position < sources.size())
        return sources.at(*position);
    const AppConfigCubit *settings = AppConfigCubit::instance();
    if (const std::optional<MediaSource> preferred =
            getPreferredVersion(sources, settings ? settings->state().preferredVersion : QString()))
        return preferred;
    return sources.first();
}

QList<Track> ZelvoPlayerCubit::_applyTrackMediaStream(const QString &type, const QList<Track> &tracks,
                                                      const QList<MediaStream> &streams, bool addMissing) const
{
    QList<Track> result = tracks;

    // Embedded: paired by order, and only when both sides count the same; otherwise a track
    // could be named after another stream.
    QList<qsizetype> embeddedTracks;
    for (qsizetype i = 0; i < result.size(); ++i)
        if (!result.at(i).external)
            embeddedTracks.append(i);
    QList<MediaStream> embeddedStreams;
    for (const MediaStream &stream : streams)
        if (stream.isExternal && !*stream.isExternal)
            embeddedStreams.append(stream);
    if (embeddedTracks.size() == embeddedStreams.size()) {
        for (qsizetype n = 0; n < embeddedTracks.size(); ++n)
            result[embeddedTracks.at(n)] = result.at(embeddedTracks.at(n)).copyWith(embeddedStreams.at(n));
    }

    // External: paired by the address mpv loaded the track from.
    const qsizetype given = result.size();
    for (const MediaStream &stream : streams) {
        if (!stream.isExternal || !*stream.isExternal)
            continue;
        std::optional<QString> url;
        try {
            url = EmbyUrls::getMediaStreamUrl(_server, stream, _data.serverRouting);
        } catch (const std::exception &) {
            // The server left the list while playing: no address to pair by.
        }
        if (!url)
            continue;
        bool found = false;
        for (qsizetype i = 0; i < given; ++i) {
            Track &track = result[i];
            if (track.external && track.externalFilename == *url) {
                track = track.copyWith(stream);
                found = true;
                break;
            }
        }
        if (!found && addMissing) {
            Track entry;
            entry.id = -1;
            entry.type = type;
            entry.external = true;
            entry.mediaStream = stream;
            result.append(entry);
        }
    }
    return result;
}
