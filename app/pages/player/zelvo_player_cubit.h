#pragma once
// `ZelvoPlayerCubit`: the state holder of the in-app player page. For now it holds the playback
// request and its server and offers the two choices the player makes on its own: which media
// source to play, and which server stream each of mpv's tracks stands for.

#include "common/state/cubit.h"
#include "models/local/emby_server.h"
#include "models/local/playback_data.h"
#include "models/local/track.h"
#include "models/remote/media_source.h"
#include "models/remote/media_stream.h"

#include <QList>
#include <QString>

#include <optional>

struct ZelvoPlayerState
{
    bool operator==(const ZelvoPlayerState &) const = default;
};

class ZelvoPlayerCubit : public Cubit<ZelvoPlayerState>
{
    Q_OBJECT

public:
    ZelvoPlayerCubit(EmbyServer server, PlaybackData data, QObject *parent = nullptr);

    const EmbyServer &server() const { return _server; }
    const PlaybackData &playbackData() const { return _data; }

    // The source to play, the first rule that yields one: the source with `sourceId`, the first
    // with the name `sourceName`, the one at `position` (when inside the list), the preferred
    // version of the setting preferredVersion, the first source. None for an empty list.
    static std::optional<MediaSource> _findBestSource(const QList<MediaSource> &sources,
                                                      const std::optional<QString> &sourceId,
                                                      std::optional<qint64> position,
                                                      const std::optional<QString> &sourceName);

    // A copy of `tracks` (mpv's tracks of `type`, in mpv's order) with the server's `streams` of
    // the same kind (in the source's order) attached: the embedded ones in order when mpv reports
    // as many embedded tracks as the server lists, the external ones to the track loaded from the
    // stream's address. With `addMissing`, an external stream mpv has not loaded gets an entry of
    // its own (id -1) at the end. Streams that do not say whether they are external take no part.
    QList<Track> _applyTrackMediaStream(const QString &type, const QList<Track> &tracks,
                                        const QList<MediaStream> &streams, bool addMissing) const;

private:
    EmbyServer _server;
    PlaybackData _data;
};
