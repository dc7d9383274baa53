// The session's libmpv property table and what it drives: observation (the rows marked observed,
// handed to Mpv before it is created), the dispatch of change events, and the writes. This is the
// one file of the player that spells libmpv property names.

#include "mpvplayer.h"

#include "mpv.h"

#include <QDebug>

#include <array>

using F = Mpv::Format;
using P = MpvProp;

// The rows live in a function-local static, built on the first call, so the span and pointers into
// it stay valid for later calls. A row with a handler leaves storing and signalling to it. A row
// with a member and a change signal is a plain mirror. A row with neither, such as "volume-max",
// is observed, but its change events store nothing here.
std::span<const MpvPlayer::PropertyRow> MpvPlayer::propertyTable()
{
    // Observed rows first, in the order libmpv is asked to follow them (it reports their first
    // values in this order).
    static const std::array rows{
        PropertyRow{P::TrackList, "track-list", F::None, true, {}, nullptr, &MpvPlayer::onTrackList},
        PropertyRow{P::TimePos, "time-pos", F::Int, true, {}, nullptr, &MpvPlayer::onTimePos},
        PropertyRow{P::DemuxerCacheTime, "demuxer-cache-time", F::Int, true, &MpvPlayer::bufferPos,
                    &MpvPlayer::bufferPosChanged, nullptr},
        PropertyRow{P::Duration, "duration", F::Int, true, {}, nullptr, &MpvPlayer::onDuration},
        PropertyRow{P::Volume, "volume", F::Int, true, {}, nullptr, &MpvPlayer::onVolume},
        PropertyRow{P::VolumeMax, "volume-max", F::Int, true, {}, nullptr, nullptr},
        PropertyRow{P::CacheBufferingState, "cache-buffering-state", F::Int, true, {}, nullptr, nullptr},
        PropertyRow{P::SubPos, "sub-pos", F::Int, true, &MpvPlayer::subPos, &MpvPlayer::subPosChanged, nullptr},
        PropertyRow{P::SecondarySubPos, "secondary-sub-pos", F::Int, true, &MpvPlayer::secondarySubPos,
                    &MpvPlayer::secondarySubPosChanged, nullptr},
        PropertyRow{P::SubFontSize, "sub-font-size", F::Int, true, &MpvPlayer::subFontSize,
                    &MpvPlayer::subFontSizeChanged, nullptr},
        PropertyRow{P::SubOutlineSize, "sub-outline-size", F::Int, true, &MpvPlayer::subBorderSize,
                    &MpvPlayer::subBorderSizeChanged, nullptr},
        PropertyRow{P::SubShadowOffset, "sub-shadow-offset", F::Int, true, &MpvPlayer::subShadowOffset,
                    &MpvPlayer::subShadowOffsetChanged, nullptr},
        PropertyRow{P::CacheSpeed, "cache-speed", F::Int, true, &MpvPlayer::bufferSpeed,
                    &MpvPlayer::bufferSpeedChanged, nullptr},
        PropertyRow{P::Sid, "sid", F::String, true, {}, nullptr, nullptr},
        PropertyRow{P::SecondarySid, "secondary-sid", F::String, true, {}, nullptr, nullptr},
        PropertyRow{P::Aid, "aid", F::String, true, {}, nullptr, nullptr},
        PropertyRow{P::SubFont, "sub-font", F::String, true, {}, nullptr, &MpvPlayer::onSubFont},
        PropertyRow{P::SubAssOverride, "sub-ass-override", F::String, true, &MpvPlayer::subAssOverride,
                    &MpvPlayer::subAssOverrideChanged, nullptr},
        PropertyRow{P::SecondarySubAssOverride, "secondary-sub-ass-override", F::String, true,
                    &MpvPlayer::secondarySubAssOverride, &MpvPlayer::secondarySubAssOverrideChanged, nullptr},
        PropertyRow{P::TimePosFull, "time-pos/full", F::Double, true, {}, nullptr, &MpvPlayer::onTimePosFull},
        PropertyRow{P::Speed, "speed", F::Double, true, {}, nullptr, &MpvPlayer::onSpeed},
        PropertyRow{P::VideoAspect, "video-params/aspect", F::Double, true, {}, nullptr, nullptr},
        PropertyRow{P::SubDelay, "sub-delay", F::Double, true, &MpvPlayer::subDelay, &MpvPlayer::subDelayChanged,
                    nullptr},
        PropertyRow{P::SecondarySubDelay, "secondary-sub-delay", F::Double, true, &MpvPlayer::secondarySubDelay,
                    &MpvPlayer::secondarySubDelayChanged, nullptr},
        PropertyRow{P::VideoZoom, "video-zoom", F::Double, true, {}, nullptr, nullptr},
        PropertyRow{P::SubScale, "sub-scale", F::Double, true, &MpvPlayer::subScale, &MpvPlayer::subScaleChanged,
                    nullptr},
        PropertyRow{P::Pause, "pause", F::Flag, true, {}, nullptr, &MpvPlayer::onPause},
        PropertyRow{P::PausedForCache, "paused-for-cache", F::Flag, true, {}, nullptr, &MpvPlayer::onBuffering},
        PropertyRow{P::Seeking, "seeking", F::Flag, true, {}, nullptr, &MpvPlayer::onBuffering},
        PropertyRow{P::SubBold, "sub-bold", F::Flag, true, &MpvPlayer::subBold, &MpvPlayer::subBoldChanged, nullptr},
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

// Walks the table from the top and returns a pointer into its static storage, which the caller
// must not delete. The first match wins, so a property needs exactly one row. Null means that the
// property has no row.
const MpvPlayer::PropertyRow *rowOf(MpvProp property)
{
    for (const MpvPlayer::PropertyRow &row : MpvPlayer::propertyTable()) {
        if (row.property == property)
            return &row;
    }
    return nullptr;
}

// The comparison is exact and case-sensitive, so "time-pos" and "time-pos/full" find their own
// separate rows. The table's names are plain Latin-1 text and are compared without building a
// QString for each row, which matters because every change event comes through here.
const MpvPlayer::PropertyRow *rowNamed(QStringView name)
{
    for (const MpvPlayer::PropertyRow &row : MpvPlayer::propertyTable()) {
        if (name == QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

} // namespace

// Gives an empty string for a property without a row. setMpvProperty() passes the result on
// unchecked, so a new MpvProp value needs its row before it is written.
QString mpvName(MpvProp property)
{
    const MpvPlayer::PropertyRow *row = rowOf(property);
    return row ? QString::fromLatin1(row->name) : QString();
}

// The reverse of mpvName(): "sid" gives MpvProp::Sid, while a name that is not in the table gives
// nullopt.
std::optional<MpvProp> mpvPropertyNamed(QStringView name)
{
    if (const MpvPlayer::PropertyRow *row = rowNamed(name))
        return row->property;
    return std::nullopt;
}

// Takes one change event from name to effect: find the row, drop a missing value, then either call
// the row's handler or store the value in its member and emit the change signal. For example,
// "sub-pos" with 95 sets subPos to 95 and emits subPosChanged.
void MpvPlayer::onMpvProperty(const QString &name, const QVariant &value)
{
    const PropertyRow *row = rowNamed(name);
    if (!row)
        return;
    // A property that has no value yet (before a file is loaded) changes nothing, except those
    // that only say "changed" (the track list).
    if (!value.isValid() && row->format != Mpv::Format::None)
        return;
    // A handler replaces the generic path entirely, so a member or signal given in the same row
    // would not be touched. The handler of a row with format None must cope with an invalid value,
    // since the check above lets it through.
    if (row->handler) {
        (this->*(row->handler))(value);
        return;
    }
    // The type of the member pointer, not the row's format, picks the conversion at compile time.
    // The lambda returns whether something was stored, and a row without a member yields false.
    const bool mirrored = std::visit(
        [this, &value](auto member) {
            using M = decltype(member);
            // Integers are read as 64-bit and narrowed to the int member.
            if constexpr (std::is_same_v<M, int MpvPlayer::*>)
                this->*member = int(value.toLongLong());
            else if constexpr (std::is_same_v<M, double MpvPlayer::*>)
                this->*member = value.toDouble();
            else if constexpr (std::is_same_v<M, bool MpvPlayer::*>)
                this->*member = value.toBool();
            else if constexpr (std::is_same_v<M, QString MpvPlayer::*>)
                this->*member = value.toString();
            else
                return false;
            return true;
        },
        row->member);
    // The signal goes out after the store, so a slot that reads the property sees the new value.
    // Old and new are not compared, so an event that repeats a value emits again.
    if (mirrored && row->changed)
        (this->*(row->changed))();
}

// The type held by the variant picks the setter; the row's format is not consulted. An int 1
// written to the Double row "panscan" therefore goes through setPropertyInt(), and 1.0 through
// setPropertyDouble().
void MpvPlayer::setMpvProperty(MpvProp property, const QVariant &value)
{
    // Without an Mpv object the write is dropped, not kept for later.
    if (!mpv)
        return;
    const QString name = mpvName(property);
    switch (value.typeId()) {
    // Flags are written as text, in libmpv's own spelling "yes" and "no".
    case QMetaType::Bool:
        mpv->setPropertyString(name, value.toBool() ? QStringLiteral("yes") : QStringLiteral("no"));
        break;
    case QMetaType::Int:
    // Both integer widths share the 64-bit setter, and widening an int loses nothing.
    case QMetaType::LongLong:
        mpv->setPropertyInt(name, value.toLongLong());
        break;
    case QMetaType::Double:
        mpv->setPropertyDouble(name, value.toDouble());
        break;
    // Strings end up here, and so does each type not listed above: an unsigned 5 is sent as the
    // text "5".
    default:
        mpv->setPropertyString(name, value.toString());
        break;
    }
}
