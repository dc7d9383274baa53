#pragma once
// `PlaybackInfoCubit`: the state holder of one playback-information page. It loads the page's item
// and what goes around it (seasons and the season's episodes for an episode, additional parts,
// similar items and collections for a film) from the current server, first from the response cache
// and then from the network, keeps each shown item's playback information for the page's life, and
// runs the search for the same title on the other saved Emby servers.
//
// Answers for an item other than the one last asked for are dropped (and episode lists for another
// season); lists survive from one item to the next until their own loads answer. Once the page
// shows an item it never falls back to the loading or failure state. Every state is published,
// even when equal to the previous one. Closing ends the requests under way and those still queued,
// the other servers' searches included.

#include "common/network/http_types.h"
#include "common/state/cubit.h"
#include "models/local/emby_server.h"
#include "models/local/other_sources_state.h"
#include "models/local/source_wrapper.h"
#include "models/remote/item_list.h"
#include "models/remote/playback_info.h"
#include "models/remote/user_data.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

struct PlaybackInfoIdleState
{
    bool operator==(const PlaybackInfoIdleState &) const = default;
};
struct PlaybackInfoLoadingState
{
    bool operator==(const PlaybackInfoLoadingState &) const = default;
};
struct PlaybackInfoSuccessState
{
    Item itemInfo;   // the item shown
    std::optional<QList<Item>> seasons;
    std::optional<QList<Item>> episodes;
    std::optional<QList<Item>> additionalParts;
    std::optional<QList<Item>> similar;
    std::optional<QList<Item>> boxSets;
    std::optional<QList<OtherSourcesState>> otherSources;
    std::optional<Item> loadingEpisode;   // another item whose network load runs
    bool operator==(const PlaybackInfoSuccessState &) const = default;
};
struct PlaybackInfoFailureState
{
    bool operator==(const PlaybackInfoFailureState &) const = default;
};
using PlaybackInfoState = std::variant<PlaybackInfoIdleState, PlaybackInfoLoadingState, PlaybackInfoSuccessState,
                                       PlaybackInfoFailureState>;

class PlaybackInfoCubit : public Cubit<PlaybackInfoState>
{
    Q_OBJECT

public:
    explicit PlaybackInfoCubit(EmbyServer server, QObject *parent = nullptr);

    const EmbyServer &server() const { return _server; }
    const std::optional<Item> &currentItem() const { return _currentItem; }

    // A cache pass, then (whatever its outcome) a network pass with the same arguments. The
    // returned task may be dropped: the passes run on.
    QCoro::Task<void> getData(Item item, bool requestItemInfo = true, bool requestSeasons = true,
                              bool requestEpisodes = true);
    // One network pass (item and episodes always); nothing without an item.
    QCoro::Task<void> refreshData(std::optional<Item> item, bool requestSeasons = true, bool requestSimilar = true,
                                  bool requestBoxSets = true);
    // The season menu: the season's first item, cache pass then network pass, seasons not asked.
    QCoro::Task<void> changeSeason(Item season);

    // The stored playback information of the item, never asked for.
    std::optional<PlaybackInfo> getPlaybackInfoFromCache(const QString &itemId) const;
    std::optional<Item> getSuccessItem() const;
    std::optional<Item> getLoadingEpisode() const;
    QList<Item> getSuccessEpisodes() const;

    // A favourite or played change of an item of this server, applied to everything shown.
    void updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData);

    // ---- other sources
    // Starts the search for the shown film or episode on every saved Emby server, once per page.
    void getOtherSources();
    // The candidates for the dialog (servers deleted meanwhile are left out) and the number of
    // servers still searching.
    OtherSourceResult getOtherSourceResult() const;
    // Keeps the successful records for the page that replaces this one; none when there are none.
    std::optional<qint64> saveOtherSources();
    // The page opened with a saved key takes the records back (none when nothing is saved there).
    void restoreOtherSources(qint64 key);
    const std::optional<QList<OtherSourcesState>> &otherSources() const { return _otherSources; }

    // The provider-id keys of an item: "imdb.<id>", "tvdb.<id>", "tmdb.<id>", each when known.
    static QStringList providerKeys(const std::optional<QString> &imdb, const std::optional<QString> &tvdb,
                                    const std::optional<QString> &tmdb);

    // One load pass; completes when the item and the lists it started have answered.
    QCoro::Task<void> _getData(CacheMode mode, Item item, bool requestSeasons, bool requestItemInfo = true,
                               bool requestEpisodes = true, bool requestSimilar = true, bool requestBoxSets = true);
    // The item's playback information: stored, else asked for and stored; none on failure.
    QCoro::Task<std::optional<PlaybackInfo>> _getPlaybackInfo(QString itemId);

private:
    enum class ListKind { additionalParts,
                          episodes,
                          seasons,
                          similar,
                          boxSets };
    QCoro::Task<void> _loadList(CacheMode mode, ListKind kind, Item item);
    QCoro::Task<void> _seasonStep(CacheMode mode, Item season);
    void _publishLists();
    void _updateOtherSources(std::optional<QList<OtherSourcesState>> list);
    void _replaceRecord(qint64 serverId, const OtherSourcesState::Changes &changes);
    // The outcome of one server's search: its record's status, and what it found unless it failed.
    void _finishServerSearch(qint64 serverId, bool failed, const QList<Item> &found);
    QCoro::Task<void> _getMovieOtherSource(Item movie, QList<EmbyServer> servers, qint64 run);
    QCoro::Task<void> _getSeasonOtherSources(Item episode, QList<EmbyServer> servers, qint64 run);
    QCoro::Task<void> _searchMovie(EmbyServer server, QStringList keys, OtherSourcesState searched, qint64 run);
    QCoro::Task<void> _getOtherSourcesEpisodes(EmbyServer server, QStringList keys, OtherSourcesState searched,
                                               qint64 seasonNumber, qint64 run);
    std::optional<QList<OtherSourcesState>> _getValidOtherSources() const;

    EmbyServer _server;
    std::optional<Item> _currentItem;
    std::optional<QList<Item>> _seasons;
    std::optional<QList<Item>> _episodes;
    std::optional<QList<Item>> _additionalParts;
    std::optional<QList<Item>> _similar;
    std::optional<QList<Item>> _boxSets;
    std::optional<QList<OtherSourcesState>> _otherSources;
    // Counts the searches: answers of a search dropped by a season change are not taken into a
    // later search's records.
    qint64 _otherSourcesRun = 0;
    QHash<QString, PlaybackInfo> _playbackInfos;
};
