#pragma once
// `RememberTracksHelper`: the version and tracks last played from a playback-information page, per
// film and per season, so that the next visit (any episode of the same season) starts with them.
//
// The table holds at most 100 keys (server id of the item, ":", season id or item id), the least
// recently saved going first. It is written to the preferences after every save and read back on
// first use, so the choices outlive a restart.

#include "models/local/remember_track.h"
#include "models/remote/item_list.h"
#include "models/remote/media_source.h"
#include "models/remote/media_stream.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What a remembered choice gives back for an item: a source of the item and the streams found at
// the remembered positions with the remembered languages (each may be absent).
struct RememberedChoice
{
    MediaSource source;
    std::optional<MediaStream> audio;
    std::optional<MediaStream> subtitle;
    std::optional<MediaStream> secondarySubtitle;
};

class RememberTracksHelper
{
public:
    static constexpr const char *storageKey = "rememberTracks";
    static constexpr int maxEntries = 100;

    // The helper of the application, made on first use.
    static RememberTracksHelper &instance();

    RememberTracksHelper() = default;

    // Reads the stored table once; later calls return at once. An unreadable stored table is
    // dropped (the helper starts empty).
    QCoro::Task<void> load();
    bool isLoaded() const { return _loaded; }

    // Remembers the choice for the item's film or season. Nothing is saved for an item without a
    // server id or without a source of that id. Throws when the preferences cannot be written;
    // the table in memory is updated already.
    QCoro::Task<void> saveRememberTrackWithItem(Item item, std::optional<QString> sourceId,
                                                std::optional<qint64> audioIndex,
                                                std::optional<qint64> subtitleIndex,
                                                std::optional<qint64> secondarySubtitleIndex);
    QCoro::Task<void> saveRememberTrack(RememberTrack track);

    // The remembered choice for the item (from the table in memory: `load` first), or none.
    std::optional<RememberedChoice> findRememberTrack(const Item &item) const;

    // "<serverId>:<season id or id>", none without a server id.
    static std::optional<QString> keyOf(const Item &item);

    // Keys oldest first.
    QStringList keys() const;
    const QList<RememberTrack> &entries() const { return _entries; }

    // How the table is written (the preferences by default; tests replace it).
    using Writer = std::function<QCoro::Task<void>(QString text)>;
    void setWriter(Writer writer) { _writer = std::move(writer); }

private:
    QCoro::Task<void> _store();

    QList<RememberTrack> _entries;   // oldest first
    bool _loaded = false;
    Writer _writer;
};
