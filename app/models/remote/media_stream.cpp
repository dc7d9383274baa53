/*
 * Converts a stream to and from JSON, compares and hashes it, and picks its label for the user.
 * One field list feeds the first four operations, so a stream that is read, written or compared is
 * treated by the same set of members. The label depends on that list too: parseTitle() first asks
 * isEmpty(), which compares the stream with a default-constructed one through operator==.
 */
#include "models/remote/media_stream.h"

#include "models/record_support.h"
#include "generated/l10n.h"

// A member missing from this list would be lost on writing and would also be invisible to
// isEmpty(), so a stream with only that member set would be labelled as switched off.
#define MEDIA_STREAM_FIELDS(X)                                            \
    X(codec, "Codec")                                                     \
    X(timeBase, "TimeBase")                                               \
    X(videoRange, "VideoRange")                                           \
    X(displayTitle, "DisplayTitle")                                       \
    X(title, "Title")                                                     \
    X(nalLengthSize, "NalLengthSize")                                     \
    X(isInterlaced, "IsInterlaced")                                       \
    X(bitRate, "BitRate")                                                 \
    X(bitDepth, "BitDepth")                                               \
    X(refFrames, "RefFrames")                                             \
    X(isDefault, "IsDefault")                                             \
    X(isForced, "IsForced")                                               \
    X(height, "Height")                                                   \
    X(width, "Width")                                                     \
    X(averageFrameRate, "AverageFrameRate")                               \
    X(realFrameRate, "RealFrameRate")                                     \
    X(profile, "Profile")                                                 \
    X(type, "Type")                                                       \
    X(aspectRatio, "AspectRatio")                                         \
    X(index, "Index")                                                     \
    X(isExternal, "IsExternal")                                           \
    X(isTextSubtitleStream, "IsTextSubtitleStream")                       \
    X(supportsExternalStream, "SupportsExternalStream")                   \
    X(protocol, "Protocol")                                               \
    X(pixelFormat, "PixelFormat")                                         \
    X(level, "Level")                                                     \
    X(isAnamorphic, "IsAnamorphic")                                       \
    X(attachmentSize, "AttachmentSize")                                   \
    X(language, "Language")                                               \
    X(displayLanguage, "DisplayLanguage")                                 \
    X(channelLayout, "ChannelLayout")                                     \
    X(channels, "Channels")                                               \
    X(sampleRate, "SampleRate")                                           \
    X(deliveryMethod, "DeliveryMethod")                                   \
    X(deliveryUrl, "DeliveryUrl")                                         \
    X(isExternalUrl, "IsExternalUrl")                                     \
    X(subtitleLocationType, "SubtitleLocationType")                       \
    X(path, "Path")                                                       \
    X(extendedVideoSubType, "ExtendedVideoSubType")                       \
    X(extendedVideoSubTypeDescription, "ExtendedVideoSubTypeDescription") \
    X(colorTransfer, "ColorTransfer")                                     \
    X(colorPrimaries, "ColorPrimaries")                                   \
    X(colorSpace, "ColorSpace")

MediaStream MediaStream::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    MediaStream result;
    // The macro finds the locals r and result by name, since the entries carry only the member and
    // its key.
    MEDIA_STREAM_FIELDS(ZELVO_READ_FIELD)
    return result;
}

Json MediaStream::toJson() const
{
    Json object = Json::object();
    MEDIA_STREAM_FIELDS(ZELVO_WRITE_FIELD)
    return object;
}

bool MediaStream::operator==(const MediaStream &other) const
{
    // The true starts the chain of comparisons. The index is part of it, so two tracks that are
    // alike except for their position are still different.
    return true MEDIA_STREAM_FIELDS(ZELVO_EQUAL_FIELD);
}

size_t qHash(const MediaStream &value, size_t seed)
{
    // Each entry mixes one member into seed, so the order of the list affects the hash value.
    // Equality uses the same list, which keeps equal streams on equal hashes.
    MEDIA_STREAM_FIELDS(ZELVO_HASH_FIELD)
    return seed;
}

QString MediaStream::parseTitle(const S &s) const
{
    // This has to come before the title tests: an empty stream has none of the texts below and
    // would otherwise end up as "und". One present field, such as an index, is enough to get past
    // it.
    if (isEmpty())
        return s.off();
    // Presence decides, not content. With no DisplayTitle, a Title of "Commentary" and a Language
    // of "eng", the label is "Commentary"; an empty DisplayTitle would give an empty label.
    if (displayTitle)
        return *displayTitle;
    if (title)
        return *title;
    if (displayLanguage)
        return *displayLanguage;
    if (language)
        return *language;
    // Reached by a stream that has some data but no title or language; "und" is the ISO 639 code
    // for an undetermined language.
    return QStringLiteral("und");
}

QString MediaStream::parseTitle() const
{
    // The language is looked up at each call, so a label kept by the caller does not follow a
    // later change.
    return parseTitle(S::current());
}
