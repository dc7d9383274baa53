/*
 * Converts a media source to and from JSON and answers questions about its streams. One field list
 * drives reading, writing, equality and hashing, so the four cover the same members. The stream
 * getters copy matching streams out of the list, while the picture tests look at the first stream
 * typed "Video" and ignore later ones. Nothing is cached: each call scans the current list again.
 */
#include "models/remote/media_source.h"

#include "models/record_support.h"

#include <cmath>

// A member added to the struct takes part in JSON, equality and hashing only once it has an entry
// here.
#define MEDIA_SOURCE_FIELDS(X)                      \
    X(protocol, "Protocol")                         \
    X(id, "Id")                                     \
    X(path, "Path")                                 \
    X(type, "Type")                                 \
    X(container, "Container")                       \
    X(size, "Size")                                 \
    X(name, "Name")                                 \
    X(runTimeTicks, "RunTimeTicks")                 \
    X(mediaStreams, "MediaStreams")                 \
    X(bitrate, "Bitrate")                           \
    X(directStreamUrl, "DirectStreamUrl")           \
    X(eTag, "ETag")                                 \
    X(transcodingUrl, "TranscodingUrl")             \
    X(supportsDirectStream, "SupportsDirectStream") \
    X(supportsTranscoding, "SupportsTranscoding")

MediaSource MediaSource::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    MediaSource result;
    // The list passes only a member and its key, so the macro picks up the locals r and result by
    // name; renaming them breaks the expansion.
    MEDIA_SOURCE_FIELDS(ZELVO_READ_FIELD)
    return result;
}

Json MediaSource::toJson() const
{
    Json object = Json::object();
    MEDIA_SOURCE_FIELDS(ZELVO_WRITE_FIELD)
    return object;
}

bool MediaSource::operator==(const MediaSource &other) const
{
    // The leading true gives the first expanded comparison a left operand, as each entry brings
    // its own operator.
    return true MEDIA_SOURCE_FIELDS(ZELVO_EQUAL_FIELD);
}

size_t qHash(const MediaSource &value, size_t seed)
{
    MEDIA_SOURCE_FIELDS(ZELVO_HASH_FIELD)
    return seed;
}

namespace {

QList<MediaStream> streamsOfType(const QList<MediaStream> &streams, QLatin1StringView type)
{
    QList<MediaStream> result;
    for (const MediaStream &stream : streams) {
        // A stream without a type is skipped, and the comparison is case-sensitive.
        if (stream.type && *stream.type == type)
            result.append(stream);
    }
    return result;
}

// The pointer refers into the caller's list, so it must not outlive that list or a change to it.
const MediaStream *firstVideoStream(const QList<MediaStream> &streams)
{
    for (const MediaStream &stream : streams) {
        if (stream.type && *stream.type == QLatin1StringView("Video"))
            return &stream;
    }
    return nullptr;
}

bool videoRangeContains(const QList<MediaStream> &streams, QLatin1StringView needle)
{
    const MediaStream *video = firstVideoStream(streams);
    // The range is lowercased first, so the needle has to be given in lower case: "HDR10" becomes
    // "hdr10" and contains "hdr".
    return video && video->videoRange && video->videoRange->toLower().contains(needle);
}

struct Resolution
{
    qint64 width = 0;
    qint64 height = 0;
};

Resolution resolutionOf(const QList<MediaStream> &streams)
{
    const MediaStream *video = firstVideoStream(streams);
    if (!video)
        return {};
    // An unknown dimension becomes 0, which fails each size threshold and leaves the other
    // dimension to decide.
    return {video->width.value_or(0), video->height.value_or(0)};
}

}   // namespace

QList<MediaStream> MediaSource::getVideoStreams() const
{
    return streamsOfType(mediaStreams, QLatin1StringView("Video"));
}

QList<MediaStream> MediaSource::getAudioStreams() const
{
    return streamsOfType(mediaStreams, QLatin1StringView("Audio"));
}

QList<MediaStream> MediaSource::getSubtitleStreams() const
{
    return streamsOfType(mediaStreams, QLatin1StringView("Subtitle"));
}

bool MediaSource::isHDR() const
{
    return videoRangeContains(mediaStreams, QLatin1StringView("hdr"));
}

bool MediaSource::isDolbyVision() const
{
    return videoRangeContains(mediaStreams, QLatin1StringView("dolbyvision"));
}

qint64 MediaSource::getFrameRate() const
{
    const MediaStream *video = firstVideoStream(mediaStreams);
    const double rate = video ? video->averageFrameRate.value_or(0.0) : 0.0;
    // std::llround rounds halves away from zero; a rate no stream can have counts as none.
    if (!std::isfinite(rate) || std::fabs(rate) > 1e15)
        return 0;
    return std::llround(rate);
}

bool MediaSource::isHighFrameRate() const
{
    // Tested on the raw rate: 44.9 gives false here although getFrameRate() returns 45.
    const MediaStream *video = firstVideoStream(mediaStreams);
    return video && video->averageFrameRate.value_or(0.0) >= 45.0;
}

bool MediaSource::is8K() const
{
    const Resolution r = resolutionOf(mediaStreams);
    return r.width >= 7600 || r.height >= 7600;
}

bool MediaSource::is4K() const
{
    const Resolution r = resolutionOf(mediaStreams);
    // The larger classes are excluded first, so 7680x4320 is 8K only. A cropped 3840x1600 film
    // still counts as 4K through its width.
    return !is8K() && (r.width >= 3800 || r.height >= 3800);
}

bool MediaSource::is1080p() const
{
    const Resolution r = resolutionOf(mediaStreams);
    // An upright 1080x1920 video passes through its height, while 1280x720 passes neither limit.
    return !is8K() && !is4K() && (r.width >= 1900 || r.height >= 1900);
}
