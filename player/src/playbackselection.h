#pragma once
// The choices a playback session makes without talking to libmpv: which media source (version) to
// play, the address libmpv gets for it, the proxy for that address, the track lists built from
// libmpv's track list and matched with the server's streams, the initial track choice, the
// neighbours of an episode, play-list image addresses and the option map libmpv is created with.
// Everything here is a plain function of its arguments, so the session stays thin and the rules
// can be checked one by one.
#include "item.h"
#include "playbackdata.h"
#include "playerconfig.h"
#include "serveraccess.h"
#include "track.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QNetworkProxy>
#include <QString>
#include <optional>

namespace playback {

// ---- media sources ----------------------------------------------------------------------------

// Streams of one kind ("Video", "Audio", "Subtitle", compared exactly) in the source's order.
QList<MediaStream> streamsOfType(const MediaSource &source, const QString &type);
// "AverageFrameRate" of the first video stream rounded half away from zero; 0 without one.
int frameRate(const MediaSource &source);

// The user's preferred-version rules (one per line) applied to the sources; none when no line
// narrowed the choice.
std::optional<MediaSource> getPreferredVersion(const QList<MediaSource> &sources, const QString &rules);
// Requested id, then requested name (ignoring case), then index, then the preferred version, then
// the first source.
std::optional<MediaSource> selectMediaSource(const PlaybackInfo &info, const std::optional<QString> &sourceId,
                                             const std::optional<int> &sourceIndex,
                                             const std::optional<QString> &sourceName, const QString &rules);

// ---- stream address ---------------------------------------------------------------------------

struct StreamContext
{
    ServerAccess server;   // address, dialect, token and device id of the media server
    bool strmDirectLinkPlay = false;
    bool tvChannelDirectLinkPlay = false;
};

QString buildStreamUrl(const Item &item, const MediaSource &source, const StreamContext &context);
// Only network addresses with a host are handed to libmpv: http and https, and for live TV rtsp,
// rtp and udp. Anything else (a local path, "file:", "av:", a text that libmpv would read as an
// option) could make it open local files or devices.
bool isPlayableStreamUrl(const QString &url);
// The address for the log: token query items left out.
QString maskedUrl(const QString &url);

// "http://host:port", or with "user:password@" (both percent-encoded) when both are set. Only an
// HTTP or caching HTTP proxy with a host counts.
std::optional<QString> proxyUrl(const QNetworkProxy &proxy);
// The system's proxy for the address, in the form above.
std::optional<QString> systemProxyUrl(const QString &url);

// ---- tracks -----------------------------------------------------------------------------------

// libmpv's track list; empty when the text is not a list.
QList<Track> parseTrackList(const QString &trackListJson);
Track offAudioTrack();
Track offSubtitleTrack();
// Server address of an external stream: the server plus "DeliveryUrl" (empty without one).
QString externalStreamUrl(const QString &server, const MediaStream &stream);
// Gives libmpv's tracks of one kind their server streams; with external, also adds placeholders
// for external server streams libmpv has not loaded.
void attachMediaStreams(const QString &kind, QList<Track> &tracks, const QList<MediaStream> &streams,
                        bool withExternal, const QString &server);
// The tracks that stand for a real stream (not the off entry).
QList<Track> realTracks(const QList<Track> &tracks);

struct TrackRequest
{
    std::optional<int> position;   // among the source's streams of the kind; -1 off
    std::optional<QString> language;
    int preferredCode = PlayerCodes::LangDef;
};
// The track for a request. A position names a server stream of the kind (sourceStreams); the track
// that carries that stream is taken, and only when no track carries it the track at that position
// among the real tracks.
std::optional<Track> findBestTrack(const QList<Track> &tracks, const TrackRequest &request,
                                   const QList<MediaStream> &sourceStreams);
// Title of a subtitle placeholder loaded with "sub-add".
QString placeholderTitle(const MediaStream &stream);

// ---- episodes and images ----------------------------------------------------------------------

std::optional<int> episodePosition(const QList<Item> &episodes, const Item &current);
std::optional<Item> nextEpisode(const QList<Item> &episodes, const Item &current);
std::optional<Item> previousEpisode(const QList<Item> &episodes, const Item &current);

enum class ImageKind { Primary = 0,
                       Backdrop = 1,
                       Thumb = 2,
                       Logo = 3 };
QString imageUrl(const QString &server, const QString &apiPrefix, const QString &itemId, const QString &kind,
                 const QString &tag, std::optional<int> maxWidth, std::optional<int> maxHeight);
QString kindImageUrl(ImageKind kind, const QString &server, const QString &apiPrefix, const Item &item,
                     std::optional<int> maxWidth, std::optional<int> maxHeight);
QString firstImageUrl(const QString &server, const QString &apiPrefix, const Item &item,
                      const QList<ImageKind> &kinds, std::optional<int> maxWidth, std::optional<int> maxHeight);

// Provider id whose key equals `key` ignoring case and whose value is a base-10 integer.
QString numericProviderId(const Item &item, const QString &key);

// ---- libmpv -----------------------------------------------------------------------------------

// libmpv's name of the video output setting `videoOut` (a PlayerCodes value): "gpu", "gpu-next", "libmpv".
QString videoOutputName(int videoOut);
// The option map libmpv is created with; `now` names the log file.
QMap<QString, QString> buildMpvOptions(const PlayerConfig &config, const QtPlaybackData &data,
                                       const QDateTime &now);
// "#AARRGGBB" from a signed ARGB value.
QString colorToMpvString(int argb);

}   // namespace playback
