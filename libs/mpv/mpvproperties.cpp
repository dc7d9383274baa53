// The one table of libmpv property and option names. No other file spells one.

#include "mpvproperties.h"

#include <array>

namespace {

using P = MpvProp;

// The array's size is deduced from the rows, so a new row needs no count to be changed. A row's
// position matters: lookups by MpvProp use the enumerator's value as the index and don't search.
// TrackList is 0 and sits first, TimePosFull is 2 and sits third. A new name therefore goes at the
// same place here as its value has in the enumeration.
constexpr std::array kNames{
    MpvPropertyName{P::TrackList, "track-list"},
    MpvPropertyName{P::TimePos, "time-pos"},
    MpvPropertyName{P::TimePosFull, "time-pos/full"},
    MpvPropertyName{P::DemuxerCacheTime, "demuxer-cache-time"},
    MpvPropertyName{P::Duration, "duration"},
    MpvPropertyName{P::Volume, "volume"},
    MpvPropertyName{P::VolumeMax, "volume-max"},
    MpvPropertyName{P::CacheBufferingState, "cache-buffering-state"},
    MpvPropertyName{P::CacheSpeed, "cache-speed"},
    MpvPropertyName{P::SubPos, "sub-pos"},
    MpvPropertyName{P::SecondarySubPos, "secondary-sub-pos"},
    MpvPropertyName{P::SubFontSize, "sub-font-size"},
    MpvPropertyName{P::SubOutlineSize, "sub-outline-size"},
    MpvPropertyName{P::SubShadowOffset, "sub-shadow-offset"},
    MpvPropertyName{P::Sid, "sid"},
    MpvPropertyName{P::SecondarySid, "secondary-sid"},
    MpvPropertyName{P::Aid, "aid"},
    MpvPropertyName{P::SubFont, "sub-font"},
    MpvPropertyName{P::SubAssOverride, "sub-ass-override"},
    MpvPropertyName{P::SecondarySubAssOverride, "secondary-sub-ass-override"},
    MpvPropertyName{P::Speed, "speed"},
    MpvPropertyName{P::VideoAspect, "video-params/aspect"},
    MpvPropertyName{P::SubDelay, "sub-delay"},
    MpvPropertyName{P::SecondarySubDelay, "secondary-sub-delay"},
    MpvPropertyName{P::VideoZoom, "video-zoom"},
    MpvPropertyName{P::SubScale, "sub-scale"},
    MpvPropertyName{P::Pause, "pause"},
    MpvPropertyName{P::PausedForCache, "paused-for-cache"},
    MpvPropertyName{P::Seeking, "seeking"},
    MpvPropertyName{P::SubBold, "sub-bold"},
    MpvPropertyName{P::UserAgent, "user-agent"},
    MpvPropertyName{P::HttpProxy, "http-proxy"},
    MpvPropertyName{P::Title, "title"},
    MpvPropertyName{P::VideoOutput, "vo"},
    MpvPropertyName{P::KeepAspect, "keepaspect"},
    MpvPropertyName{P::Panscan, "panscan"},
    MpvPropertyName{P::GlslShaders, "glsl-shaders"},
    MpvPropertyName{P::CurrentVideoOutput, "current-vo"},
    MpvPropertyName{P::SubBorderSize, "sub-border-size"},
    MpvPropertyName{P::SubColor, "sub-color"},
    MpvPropertyName{P::SubBorderColor, "sub-border-color"},
    MpvPropertyName{P::SubShadowColor, "sub-shadow-color"},
    MpvPropertyName{P::StretchImageSubsToScreen, "stretch-image-subs-to-screen"},
    MpvPropertyName{P::ConfigDir, "config-dir"},
    MpvPropertyName{P::Config, "config"},
    MpvPropertyName{P::Hwdec, "hwdec"},
    MpvPropertyName{P::GpuContext, "gpu-context"},
    MpvPropertyName{P::GpuApi, "gpu-api"},
    MpvPropertyName{P::DemuxerMaxBytes, "demuxer-max-bytes"},
    MpvPropertyName{P::DemuxerMaxBackBytes, "demuxer-max-back-bytes"},
    MpvPropertyName{P::CacheSecs, "cache-secs"},
    MpvPropertyName{P::Cache, "cache"},
    MpvPropertyName{P::VdLavcFast, "vd-lavc-fast"},
    MpvPropertyName{P::VdLavcSkipLoopFilter, "vd-lavc-skiploopfilter"},
    MpvPropertyName{P::VdLavcFilmGrain, "vd-lavc-film-grain"},
    MpvPropertyName{P::VdLavcSoftwareFallback, "vd-lavc-software-fallback"},
    MpvPropertyName{P::AudioChannels, "audio-channels"},
    MpvPropertyName{P::AudioOutput, "ao"},
    MpvPropertyName{P::MsgLevel, "msg-level"},
    MpvPropertyName{P::LogFile, "log-file"},
    MpvPropertyName{P::TlsVerify, "tls-verify"},
    MpvPropertyName{P::Scale, "scale"},
    MpvPropertyName{P::ChromaScale, "cscale"},
    MpvPropertyName{P::DownScale, "dscale"},
    MpvPropertyName{P::TargetColorspaceHint, "target-colorspace-hint"},
    MpvPropertyName{P::Idle, "idle"},
    MpvPropertyName{P::GpuShaderCacheDir, "gpu-shader-cache-dir"},
    MpvPropertyName{P::IccCacheDir, "icc-cache-dir"},
    MpvPropertyName{P::Osc, "osc"},
    MpvPropertyName{P::InputDefaultBindings, "input-default-bindings"},
    MpvPropertyName{P::Ytdl, "ytdl"},
    MpvPropertyName{P::WindowId, "wid"},
    MpvPropertyName{P::ForceWindow, "force-window"},
    MpvPropertyName{P::VideoTimingOffset, "video-timing-offset"},
    MpvPropertyName{P::OptionInfo, "option-info"},
};

// The table is indexed by the enumeration: each row sits at its own value.
constexpr bool inOrder()
{
    // Only rows that exist are visited, so a table that stops too early still passes here; the
    // size check below catches that case.
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        // With the rows of Volume (5) and VolumeMax (6) swapped, index 5 would hold the value 6
        // and the build would stop.
        if (std::size_t(kNames[i].property) != i)
            return false;
    }
    return true;
}
static_assert(inOrder(), "the rows follow the order of MpvProp");
// This works because OptionInfo is the last enumerator: its value plus one is the number of
// values. Keep it last, or name the new last value here; otherwise a value added after it could
// lack a row unnoticed, and its lookup would read past the table.
static_assert(kNames.size() == std::size_t(MpvProp::OptionInfo) + 1, "every MpvProp has its row");

} // namespace

// The span views the static table itself, so it stays valid for the whole run and callers have
// nothing to free.
std::span<const MpvPropertyName> mpvPropertyNames()
{
    return kNames;
}

const char *mpvNameLatin1(MpvProp property)
{
    // The index isn't checked at run time. The two assertions above make it valid for the declared
    // enumerators; a number cast to MpvProp from outside their range would read beyond the array.
    // The pointer returned is to a string literal, so it never expires.
    return kNames[std::size_t(property)].name;
}

QString mpvName(MpvProp property)
{
    // Builds a new QString on each call; code that needs only bytes can take mpvNameLatin1 and
    // avoid the conversion.
    return QString::fromLatin1(mpvNameLatin1(property));
}

// The reverse lookup has no index to use, so it walks the table from the start, and an unknown
// name costs a full pass.
std::optional<MpvProp> mpvPropertyNamed(QStringView name)
{
    for (const MpvPropertyName &row : kNames) {
        // The whole name must match, including case: "time-pos" doesn't stop at "time-pos/full",
        // and "sub-border-size" gives SubBorderSize, not SubOutlineSize, since older and newer
        // names aren't translated here.
        if (name == QLatin1String(row.name))
            return row.property;
    }
    // A path below a listed name, such as "option-info/vo/name", also ends here, as does an empty
    // name.
    return std::nullopt;
}
