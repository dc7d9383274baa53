#pragma once
// One video, audio or subtitle stream of a media source, as the server describes it.

#include <QString>

#include <optional>

#include "utils/json.h"

class S;

struct MediaStream
{
    std::optional<QString> codec;
    std::optional<QString> timeBase;
    std::optional<QString> videoRange;   // the HDR, Dolby Vision and SDR tests look inside it
    std::optional<QString> displayTitle;
    std::optional<QString> title;
    std::optional<QString> nalLengthSize;
    std::optional<bool> isInterlaced;
    std::optional<qint64> bitRate;   // bits per second
    std::optional<qint64> bitDepth;
    std::optional<qint64> refFrames;
    std::optional<bool> isDefault;
    std::optional<bool> isForced;
    std::optional<qint64> height;             // pixels
    std::optional<qint64> width;              // pixels
    std::optional<double> averageFrameRate;   // frames per second
    std::optional<double> realFrameRate;      // frames per second
    std::optional<QString> profile;
    std::optional<QString> type;   // "Video", "Audio", "Subtitle", ...
    std::optional<QString> aspectRatio;
    std::optional<qint64> index;   // the server's index within its source
    std::optional<bool> isExternal;
    std::optional<bool> isTextSubtitleStream;
    std::optional<bool> supportsExternalStream;
    std::optional<QString> protocol;
    std::optional<QString> pixelFormat;
    std::optional<qint64> level;
    std::optional<bool> isAnamorphic;
    std::optional<qint64> attachmentSize;
    std::optional<QString> language;
    std::optional<QString> displayLanguage;
    std::optional<QString> channelLayout;
    std::optional<qint64> channels;
    std::optional<qint64> sampleRate;   // samples per second
    std::optional<QString> deliveryMethod;
    std::optional<QString> deliveryUrl;   // server path of the delivered stream
    std::optional<bool> isExternalUrl;
    std::optional<QString> subtitleLocationType;
    std::optional<QString> path;
    std::optional<QString> extendedVideoSubType;
    std::optional<QString> extendedVideoSubTypeDescription;
    std::optional<QString> colorTransfer;
    std::optional<QString> colorPrimaries;
    std::optional<QString> colorSpace;

    static MediaStream fromJson(const Json &json);
    Json toJson() const;

    // Every field none: the choice of no stream where a track can be switched off.
    bool isEmpty() const { return *this == MediaStream(); }

    // The label of the stream in menus and lists: "Off" (localised) for the empty stream, else
    // DisplayTitle, Title, DisplayLanguage or Language, the first present (an empty text counts
    // as present), else "und".
    QString parseTitle(const S &s) const;
    QString parseTitle() const;   // in the current language

    bool operator==(const MediaStream &other) const;
};

size_t qHash(const MediaStream &value, size_t seed = 0);
