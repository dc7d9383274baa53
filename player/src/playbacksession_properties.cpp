// The session's libmpv property table and what it drives: observation (the rows marked observed,
// handed to Mpv before it is created), the dispatch of change events, and the writes. This is the
// one file of the player that spells libmpv property names.

#include "playbacksession.h"

#include "mpv.h"

#include <QDebug>

#include <array>

using F = Mpv::Format;
using P = MpvProp;

std::span<const PlaybackSession::PropertyRow> PlaybackSession::propertyTable()
{
    // Observed rows first, in the order libmpv is asked to follow them (it reports their first
    // values in this order).
    static const std::array rows{
        // The whole list as text, with every change: the session keeps it instead of asking libmpv.
        PropertyRow{P::TrackList, "track-list", F::String, true, {}, nullptr, &PlaybackSession::onTrackList},
        PropertyRow{P::TimePos, "time-pos", F::Int, true, {}, nullptr, &PlaybackSession::onTimePos},
        PropertyRow{P::DemuxerCacheTime, "demuxer-cache-time", F::Int, true, &PlaybackSession::bufferPos,
                    &PlaybackSession::bufferPosChanged, nullptr},
        PropertyRow{P::Duration, "duration", F::Int, true, {}, nullptr, &PlaybackSession::onDuration},
        PropertyRow{P::Volume, "volume", F::Int, true, {}, nullptr, &PlaybackSession::onVolume},
        PropertyRow{P::VolumeMax, "volume-max", F::Int, true, {}, nullptr, nullptr},
        PropertyRow{P::CacheBufferingState, "cache-buffering-state", F::Int, true, {}, nullptr, nullptr},
        PropertyRow{P::SubPos, "sub-pos", F::Int, true, &PlaybackSession::subPos, &PlaybackSession::subPosChanged, nullptr},
        PropertyRow{P::SecondarySubPos, "secondary-sub-pos", F::Int, true, &PlaybackSession::secondarySubPos,
                    &PlaybackSession::secondarySubPosChanged, nullptr},
        PropertyRow{P::SubFontSize, "sub-font-size", F::Int, true, &PlaybackSession::subFontSize,
                    &PlaybackSession::subFontSizeChanged, nullptr},
        PropertyRow{P::SubOutlineSize, "sub-outline-size", F::Int, true, &PlaybackSession::subBorderSize,
                    &PlaybackSession::subBorderSizeChanged, nullptr},
        PropertyRow{P::SubShadowOffset, "sub-shadow-offset", F::Int, true, &PlaybackSession::subShadowOffset,
                    &PlaybackSession::subShadowOffsetChanged, nullptr},
        PropertyRow{P::CacheSpeed, "cache-speed", F::Int, true, &PlaybackSession::bufferSpeed,
                    &PlaybackSession::bufferSpeedChanged, nullptr},
        PropertyRow{P::Sid, "sid", F::String, true, {}, nullptr, nullptr},
        PropertyRow{P::SecondarySid, "secondary-sid", F::String, true, {}, nullptr, nullptr},
        PropertyRow{P::Aid, "aid", F::String, true, {}, nullptr, nullptr},
        PropertyRow{P::SubFont, "sub-font", F::String, true, {}, nullptr, &PlaybackSession::onSubFont},
        PropertyRow{P::SubAssOverride, "sub-ass-override", F::String, true, &PlaybackSession::subAssOverride,
                    &PlaybackSession::subAssOverrideChanged, nullptr},
        PropertyRow{P::SecondarySubAssOverride, "secondary-sub-ass-override", F::String, true,
                    &PlaybackSession::secondarySubAssOverride, &PlaybackSession::secondarySubAssOverrideChanged, nullptr},
        PropertyRow{P::TimePosFull, "time-pos/full", F::Double, true, {}, nullptr, &PlaybackSession::onTimePosFull},
        PropertyRow{P::Speed, "speed", F::Double, true, {}, nullptr, &PlaybackSession::onSpeed},
        PropertyRow{P::VideoAspect, "video-params/aspect", F::Double, true, {}, nullptr, nullptr},
        PropertyRow{P::SubDelay, "sub-delay", F::Double, true, &PlaybackSession::subDelay, &PlaybackSession::subDelayChanged,
                    nullptr},
        PropertyRow{P::SecondarySubDelay, "secondary-sub-delay", F::Double, true, &PlaybackSession::secondarySubDelay,
                    &PlaybackSession::secondarySubDelayChanged, nullptr},
        PropertyRow{P::VideoZoom, "video-zoom", F::Double, true, {}, nullptr, nullptr},
        PropertyRow{P::SubScale, "sub-scale", F::Double, true, &PlaybackSession::subScale, &PlaybackSession::subScaleChanged,
                    nullptr},
        PropertyRow{P::Pause, "pause", F::Flag, true, {}, nullptr, &PlaybackSession::onPause},
        PropertyRow{P::PausedForCache, "paused-for-cache", F::Flag, true, {}, nullptr, &PlaybackSession::onBuffering},
        PropertyRow{P::Seeking, "seeking", F::Flag, true, {}, nullptr, &PlaybackSession::onBuffering},
        PropertyRow{P::SubBold, "sub-bold", F::Flag, true, &PlaybackSession::subBold, &PlaybackSession::subBoldChanged, nullptr},
        // Only written.
        PropertyRow{P::UserAgent, "user-agent", F::String, false, {}, nullptr, nullptr},
        PropertyRow{P::HttpProxy, "http-proxy", F::String, false, {}, nullptr, nullptr},
        PropertyRow{P::Title, "title", F::String, false, {}, nullptr, nullptr},
        PropertyRow{P::VideoOutput, "vo", F::String, false, {}, nullptr, nullptr},
        PropertyRow{P::KeepAspect, "keepaspect", F::Flag, false, {}, nullptr, nullptr},
        PropertyRow{P::Panscan, "panscan", F::Double, false, {}, nullptr, nullptr},
        PropertyRow{P::GlslShaders, "glsl-shaders", F::String, false, {}, nullptr, nullptr},
    };
    return rows;
}

namespace {

const PlaybackSession::PropertyRow *rowOf(MpvProp property)
{
    for (const PlaybackSession::PropertyRow &row : PlaybackSession::propertyTable()) {
        if (row.property == property)
            return &row;
    }
    return nullptr;
}

const PlaybackSession::PropertyRow *rowNamed(QStringView name)
{
    for (const PlaybackSession::PropertyRow &row : PlaybackSession::propertyTable()) {
        if (name == QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

} // namespace

QString mpvName(MpvProp property)
{
    const PlaybackSession::PropertyRow *row = rowOf(property);
    return row ? QString::fromLatin1(row->name) : QString();
}

std::optional<MpvProp> mpvPropertyNamed(QStringView name)
{
    if (const PlaybackSession::PropertyRow *row = rowNamed(name))
        return row->property;
    return std::nullopt;
}

void PlaybackSession::onMpvProperty(const QString &name, const QVariant &value)
{
    const PropertyRow *row = rowNamed(name);
    if (!row)
        return;
    // A property that has no value yet (before a file is loaded) changes nothing, except those
    // that only say "changed".
    if (!value.isValid() && row->format != Mpv::Format::None)
        return;
    if (row->handler) {
        (this->*(row->handler))(value);
        return;
    }
    const bool mirrored = std::visit(
        [this, &value](auto member) {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, int PlaybackSession::*>)
                this->*member = int(value.toLongLong());
            else if constexpr (std::is_same_v<M, double PlaybackSession::*>)
                this->*member = value.toDouble();
            else if constexpr (std::is_same_v<M, bool PlaybackSession::*>)
                this->*member = value.toBool();
            else if constexpr (std::is_same_v<M, QString PlaybackSession::*>)
                this->*member = value.toString();
            else
                return false;
            return true;
        },
        row->member);
    if (mirrored && row->changed)
        (this->*(row->changed))();
}

void PlaybackSession::setMpvProperty(MpvProp property, const QVariant &value)
{
    // Queued, never waited for: libmpv's core may be busy for as long as a stream or a server keeps
    // it. The session's own value follows the change event once libmpv has applied the write.
    if (mpv)
        mpv->setPropertyAsync(mpvName(property), value);
}
