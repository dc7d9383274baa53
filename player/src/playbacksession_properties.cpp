// What the session's libmpv property table drives: observation (the rows marked observed, handed
// to Mpv before it is created), the dispatch of change events, and the writes. The table itself
// is generated from libs/mpv/mpvproperties.list (playbacksession_table.cpp in the build tree).

#include "playbacksession.h"

#include "mpv.h"

#include <QDebug>

namespace {

const PlaybackSession::PropertyRow *rowOf(MpvProp property)
{
    for (const PlaybackSession::PropertyRow &row : PlaybackSession::propertyTable()) {
        if (row.property == property)
            return &row;
    }
    return nullptr;
}

}   // namespace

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
    const bool isMirror = std::visit(
        [this, &value](auto member) {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, int MirroredState::*>)
                this->mirrored.*member = int(value.toLongLong());
            else if constexpr (std::is_same_v<M, double MirroredState::*>)
                this->mirrored.*member = value.toDouble();
            else if constexpr (std::is_same_v<M, bool MirroredState::*>)
                this->mirrored.*member = value.toBool();
            else if constexpr (std::is_same_v<M, QString MirroredState::*>)
                this->mirrored.*member = value.toString();
            else
                return false;
            return true;
        },
        row->member);
    if (isMirror && row->changed)
        (this->*(row->changed))();
}

void PlaybackSession::setMpvProperty(MpvProp property, const QVariant &value)
{
    // Queued, never waited for: libmpv's core may be busy for as long as a stream or a server keeps
    // it. The session's own value follows the change event once libmpv has applied the write.
    if (!mpv)
        return;
    const QString name = mpvName(property);
    if (!mpv->knowsProperty(name)) {
        qDebug().noquote() << "This libmpv has no" << name;
        return;
    }
    mpv->setPropertyAsync(name, value);
}

void PlaybackSession::showEngineSupport()
{
    for (const PropertyRow &row : propertyTable()) {
        if (!row.available)
            continue;
        const bool known = mpv && mpv->knowsProperty(mpvName(row.property));
        if (mirrored.*row.available != known) {
            mirrored.*row.available = known;
            (this->*row.availableChanged)();
        }
    }
}
