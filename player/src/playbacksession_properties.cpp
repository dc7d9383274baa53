// The session's libmpv property table and what it drives: observation (the rows marked observed,
// handed to Mpv before it is created), the dispatch of change events, and the writes. The names
// are those of the one table of libmpv names (mpvproperties.h).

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
        PropertyRow{P::TrackList, F::String, true, {}, nullptr, &PlaybackSession::onTrackList},
        PropertyRow{P::TimePos, F::Int, true, {}, nullptr, &PlaybackSession::onTimePos},
        PropertyRow{P::DemuxerCacheTime, F::Int, true, &PlaybackSession::bufferPos,
                    &PlaybackSession::bufferPosChanged, nullptr},
        PropertyRow{P::Duration, F::Int, true, {}, nullptr, &PlaybackSession::onDuration},
        PropertyRow{P::Volume, F::Int, true, {}, nullptr, &PlaybackSession::onVolume},
        PropertyRow{P::VolumeMax, F::Int, true, {}, nullptr, nullptr},
        PropertyRow{P::CacheBufferingState, F::Int, true, {}, nullptr, nullptr},
        PropertyRow{P::SubPos, F::Int, true, &PlaybackSession::subPos, &PlaybackSession::subPosChanged, nullptr},
        PropertyRow{P::SecondarySubPos, F::Int, true, &PlaybackSession::secondarySubPos,
                    &PlaybackSession::secondarySubPosChanged, nullptr},
        PropertyRow{P::SubFontSize, F::Int, true, &PlaybackSession::subFontSize,
                    &PlaybackSession::subFontSizeChanged, nullptr},
        PropertyRow{P::SubOutlineSize, F::Int, true, &PlaybackSession::subBorderSize,
                    &PlaybackSession::subBorderSizeChanged, nullptr},
        PropertyRow{P::SubShadowOffset, F::Int, true, &PlaybackSession::subShadowOffset,
                    &PlaybackSession::subShadowOffsetChanged, nullptr},
        PropertyRow{P::CacheSpeed, F::Int, true, &PlaybackSession::bufferSpeed,
                    &PlaybackSession::bufferSpeedChanged, nullptr},
        PropertyRow{P::Sid, F::String, true, {}, nullptr, nullptr},
        PropertyRow{P::SecondarySid, F::String, true, {}, nullptr, nullptr},
        PropertyRow{P::Aid, F::String, true, {}, nullptr, nullptr},
        PropertyRow{P::SubFont, F::String, true, {}, nullptr, &PlaybackSession::onSubFont},
        PropertyRow{P::SubAssOverride, F::String, true, &PlaybackSession::subAssOverride,
                    &PlaybackSession::subAssOverrideChanged, nullptr},
        PropertyRow{P::SecondarySubAssOverride, F::String, true,
                    &PlaybackSession::secondarySubAssOverride, &PlaybackSession::secondarySubAssOverrideChanged, nullptr},
        PropertyRow{P::TimePosFull, F::Double, true, {}, nullptr, &PlaybackSession::onTimePosFull},
        PropertyRow{P::Speed, F::Double, true, {}, nullptr, &PlaybackSession::onSpeed},
        PropertyRow{P::VideoAspect, F::Double, true, {}, nullptr, nullptr},
        PropertyRow{P::SubDelay, F::Double, true, &PlaybackSession::subDelay, &PlaybackSession::subDelayChanged,
                    nullptr},
        PropertyRow{P::SecondarySubDelay, F::Double, true, &PlaybackSession::secondarySubDelay,
                    &PlaybackSession::secondarySubDelayChanged, nullptr},
        PropertyRow{P::VideoZoom, F::Double, true, {}, nullptr, nullptr},
        PropertyRow{P::SubScale, F::Double, true, &PlaybackSession::subScale, &PlaybackSession::subScaleChanged,
                    nullptr},
        PropertyRow{P::Pause, F::Flag, true, {}, nullptr, &PlaybackSession::onPause},
        PropertyRow{P::PausedForCache, F::Flag, true, {}, nullptr, &PlaybackSession::onBuffering},
        PropertyRow{P::Seeking, F::Flag, true, {}, nullptr, &PlaybackSession::onBuffering},
        PropertyRow{P::SubBold, F::Flag, true, &PlaybackSession::subBold, &PlaybackSession::subBoldChanged, nullptr},
        // Only written.
        PropertyRow{P::UserAgent, F::String, false, {}, nullptr, nullptr},
        PropertyRow{P::HttpProxy, F::String, false, {}, nullptr, nullptr},
        PropertyRow{P::Title, F::String, false, {}, nullptr, nullptr},
        PropertyRow{P::VideoOutput, F::String, false, {}, nullptr, nullptr},
        PropertyRow{P::KeepAspect, F::Flag, false, {}, nullptr, nullptr},
        PropertyRow{P::Panscan, F::Double, false, {}, nullptr, nullptr},
        PropertyRow{P::GlslShaders, F::String, false, {}, nullptr, nullptr},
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

} // namespace

void PlaybackSession::onMpvProperty(const QString &name, const QVariant &value)
{
    const std::optional<MpvProp> property = mpvPropertyNamed(name);
    const PropertyRow *row = property ? rowOf(*property) : nullptr;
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
