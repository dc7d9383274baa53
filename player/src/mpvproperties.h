#pragma once
// The libmpv properties of the playback session, named once.
//
// Every libmpv property the player reads, writes or follows has a row in one table
// (mpvplayer_properties.cpp): its libmpv name, the form its changes arrive in, whether the session
// follows it, and where the session keeps it (the member and change signal of a plain mirror, or the
// handler of a property with rules of its own). The table drives what the Mpv object observes, how
// its change events are dispatched, and the writes; the rest of the player names properties only by
// MpvProp. Adding a property means a row here and, if it has rules, its handler.

#include <QString>
#include <QStringView>

#include <optional>

enum class MpvProp {
    // Followed by the session.
    TrackList,
    TimePos,            // whole seconds
    TimePosFull,        // seconds with their fraction (danmaku timing)
    DemuxerCacheTime,
    Duration,
    Volume,
    VolumeMax,
    CacheBufferingState,
    CacheSpeed,
    SubPos,
    SecondarySubPos,
    SubFontSize,
    SubOutlineSize,     // older libmpv: sub-border-size (translated by Mpv)
    SubShadowOffset,
    Sid,
    SecondarySid,
    Aid,
    SubFont,
    SubAssOverride,
    SecondarySubAssOverride,
    Speed,
    VideoAspect,
    SubDelay,
    SecondarySubDelay,
    VideoZoom,
    SubScale,
    Pause,
    PausedForCache,
    Seeking,
    SubBold,
    // Only written.
    UserAgent,
    HttpProxy,
    Title,
    VideoOutput,
    KeepAspect,
    Panscan,
    GlslShaders,
};

// The libmpv name of a property.
QString mpvName(MpvProp property);
// The property of a libmpv name; none for a name outside the table.
std::optional<MpvProp> mpvPropertyNamed(QStringView name);
