#pragma once
// The libmpv properties and options of both players, named once.
//
// Every libmpv property or option that the in-app player, the player program or the wrapper
// reads, writes, follows or sets at creation has a value here and its libmpv name in one table
// (mpvproperties.cpp); code names them only by MpvProp. How a player follows a property (the form
// of its changes, where its value lands) is the player's own business: the player program keeps
// its rows beside its session, the in-app player its observers. Adding a property means a value
// here and its name in the table.

#include <QString>
#include <QStringView>

#include <optional>
#include <span>

enum class MpvProp {
    // Followed by a player.
    TrackList,
    TimePos,            // seconds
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
    // Written while playing.
    UserAgent,
    HttpProxy,
    Title,
    VideoOutput,
    KeepAspect,
    Panscan,
    GlslShaders,
    // Followed by the in-app player only.
    CurrentVideoOutput, // the output that started; none until one has
    // Options given at creation.
    SubBorderSize,      // newer libmpv: sub-outline-size
    SubColor,
    SubBorderColor,
    SubShadowColor,
    StretchImageSubsToScreen,
    ConfigDir,
    Config,
    Hwdec,
    GpuContext,
    GpuApi,
    DemuxerMaxBytes,
    DemuxerMaxBackBytes,
    CacheSecs,
    Cache,
    VdLavcFast,
    VdLavcSkipLoopFilter,
    VdLavcFilmGrain,
    VdLavcSoftwareFallback,
    AudioChannels,
    AudioOutput,
    MsgLevel,
    LogFile,
    TlsVerify,
    Scale,
    ChromaScale,
    DownScale,
    TargetColorspaceHint,
    Idle,
    GpuShaderCacheDir,
    IccCacheDir,
    Osc,
    InputDefaultBindings,
    Ytdl,
    WindowId,
    ForceWindow,
    VideoTimingOffset,
    // The description of an option ("option-info/<name>/name" says whether it exists).
    OptionInfo,
};

struct MpvPropertyName
{
    MpvProp property;
    const char *name;
};

// Every property with its libmpv name, in the order of MpvProp.
std::span<const MpvPropertyName> mpvPropertyNames();
// The libmpv name of a property.
QString mpvName(MpvProp property);
// The libmpv name as bytes, for libmpv's own calls.
const char *mpvNameLatin1(MpvProp property);
// The property of a libmpv name; none for a name outside the table.
std::optional<MpvProp> mpvPropertyNamed(QStringView name);
