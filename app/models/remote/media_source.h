#pragma once
// One playable version of an item (a file, an edition, a quality) with its streams.

#include <QList>
#include <QString>

#include <optional>

#include "models/remote/media_stream.h"
#include "utils/json.h"

struct MediaSource
{
    QString protocol;
    QString id;
    QString path;
    QString type;
    QString container;
    qint64 size = 0;           // bytes
    QString name;              // shown to the user; the version rules match it
    qint64 runTimeTicks = 0;   // ticks of 100 ns
    QList<MediaStream> mediaStreams;
    qint64 bitrate = 0;   // bits per second (key "Bitrate", unlike a stream's "BitRate")
    std::optional<QString> directStreamUrl;
    std::optional<QString> eTag;
    std::optional<QString> transcodingUrl;
    std::optional<bool> supportsDirectStream;
    std::optional<bool> supportsTranscoding;

    static MediaSource fromJson(const Json &json);
    Json toJson() const;

    // Streams whose Type is exactly "Video", "Audio" or "Subtitle", in their order.
    QList<MediaStream> getVideoStreams() const;
    QList<MediaStream> getAudioStreams() const;
    QList<MediaStream> getSubtitleStreams() const;

    // Tests on the first video stream; without one they give false (and a frame rate of 0).
    bool isHDR() const;
    bool isDolbyVision() const;
    // Average frame rate rounded to the nearest integer, halves away from zero.
    qint64 getFrameRate() const;
    // The unrounded average frame rate is at least 45.
    bool isHighFrameRate() const;
    // By width or height, so wide films and upright videos count too; at most one holds.
    bool is1080p() const;
    bool is4K() const;
    bool is8K() const;

    bool operator==(const MediaSource &other) const;
};

size_t qHash(const MediaSource &value, size_t seed = 0);
