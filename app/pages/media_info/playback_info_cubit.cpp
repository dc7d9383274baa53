/*
 * Holds the data of a media page: the item, its lists, its playback infos and the copies of the
 * title on other servers. getData and changeSeason run a cache pass, then a network pass through
 * _getData, which shows the item first and then fills the lists side by side. Lists are kept both
 * in members and in the shown state, so a state built for another item starts with what has
 * loaded. Late answers are recognised by _currentItem for items and by _otherSourcesRun for
 * searches, and a guard tells after a wait whether the cubit still exists.
 */
#include "pages/media_info/playback_info_cubit.h"
#include "common/state/holder_guard.h"

#include "common/network/cache_miss.h"
#include "common/network/error_toast.h"
#include "common/network/repository.h"
#include "common/network/request_cancel.h"
#include "common/state/await_all.h"
#include "common/state/emby_server_cubit.h"

#include <QMap>
#include <QPointer>

#include <exception>
#include <memory>

namespace {

// Saved search results for the page that replaces the one that found them; at most one entry.
QMap<qint64, QList<OtherSourcesState>> &restoreOtherSourcesMap()
{
    // Being static, the map outlives the cubits: one cubit saves into it and the cubit of the next
    // page reads from it.
    static QMap<qint64, QList<OtherSourcesState>> map;
    return map;
}

std::optional<QString> numberText(std::optional<qint64> value)
{
    // The numeric ids become text so that they can be compared and put into search keys like the
    // IMDb id: 603 becomes "603", and no value stays no value.
    return value ? std::optional<QString>(QString::number(*value)) : std::nullopt;
}

// Whether a found item is the searched title: by IMDb id, else TVDB id, else TMDb id.
bool matches(const Item &found, const OtherSourcesState &searched)
{
    // Each id is compared only when the found item has it; otherwise two missing ids would count
    // as equal. A different IMDb id does not rule the item out, since the next ids are still
    // tried: one shared id is enough.
    if (const std::optional<QString> imdb = found.getImdb())
        if (imdb == searched.imdb)
            return true;
    if (const std::optional<QString> tvdb = numberText(found.getTvdb()))
        if (tvdb == searched.tvdb)
            return true;
    if (const std::optional<QString> tmdb = numberText(found.getTmdb()))
        if (tmdb == searched.tmdb)
            return true;
    return false;
}

void replaceUserData(QList<Item> &items, const QString &itemId, const UserData &userData)
{
    // Replaces every entry with this id, so a list that holds the item twice stays consistent; a
    // list without it is left as it was.
    for (Item &item : items)
        if (item.id == itemId)
            item = item.copyWith(std::nullopt, userData);
}

void replaceUserData(std::optional<QList<Item>> &items, const QString &itemId, const UserData &userData)
{
    if (items)
        replaceUserData(*items, itemId, userData);
}

}   // namespace

PlaybackInfoCubit::PlaybackInfoCubit(EmbyServer server, QObject *parent)
    : Cubit<PlaybackInfoState>(PlaybackInfoIdleState{}, parent),
      _server(std::move(server))
{
}

std::optional<PlaybackInfo> PlaybackInfoCubit::getPlaybackInfoFromCache(const QString &itemId) const
{
    // Despite the name this looks only at the infos this cubit has already fetched, not at the
    // response cache, and it starts no request.
    const auto found = _playbackInfos.constFind(itemId);
    if (found == _playbackInfos.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<Item> PlaybackInfoCubit::getSuccessItem() const
{
    if (const auto *shown = std::get_if<PlaybackInfoSuccessState>(&state()))
        return shown->itemInfo;
    return std::nullopt;
}

std::optional<Item> PlaybackInfoCubit::getLoadingEpisode() const
{
    if (const auto *shown = std::get_if<PlaybackInfoSuccessState>(&state()))
        return shown->loadingEpisode;
    return std::nullopt;
}

QList<Item> PlaybackInfoCubit::getSuccessEpisodes() const
{
    // The result is empty both when no item is shown and when the episodes have not loaded yet.
    if (const auto *shown = std::get_if<PlaybackInfoSuccessState>(&state()))
        return shown->episodes.value_or(QList<Item>());
    return {};
}

QCoro::Task<void> PlaybackInfoCubit::getData(Item item, bool requestItemInfo, bool requestSeasons,
                                             bool requestEpisodes)
{
    const ObjectGuard self(this);
    // The item is copied into this pass and moved only into the second one, which needs it whole.
    // The passes run one after the other, so a cached answer cannot replace a newer one from the
    // network.
    QCoro::Task<void> cached = _getData(CacheMode::cacheOnly, item, requestSeasons, requestItemInfo, requestEpisodes);
    co_await std::move(cached);
    // The page can close during the cache pass; the network is then not asked at all.
    if (!self || self->isClosed())
        co_return;
    QCoro::Task<void> network =
        self->_getData(CacheMode::networkOnlyAndUpdate, std::move(item), requestSeasons, requestItemInfo, requestEpisodes);
    co_await std::move(network);
}

QCoro::Task<void> PlaybackInfoCubit::refreshData(std::optional<Item> item, bool requestSeasons, bool requestSimilar,
                                                 bool requestBoxSets)
{
    if (!item)
        co_return;
    // There is no cache pass here. The item info and the episodes are always asked for again,
    // while the other lists are up to the caller.
    QCoro::Task<void> pass = _getData(CacheMode::networkOnlyAndUpdate, std::move(*item), requestSeasons, true, true,
                                      requestSimilar, requestBoxSets);
    co_await std::move(pass);
}

QCoro::Task<void> PlaybackInfoCubit::_getData(CacheMode mode, Item item, bool requestSeasons, bool requestItemInfo,
                                              bool requestEpisodes, bool requestSimilar, bool requestBoxSets)
{
    const ObjectGuard self(this);
    if (isClosed())
        co_return;
    // Marks this item as the one the page wants. When passes overlap, the last one started wins:
    // an earlier pass finds another id here after its wait and stops.
    _currentItem = item;
    // Only the network pass shows that something is loading; a cache pass leaves the state alone
    // until it has an item.
    if (mode != CacheMode::cacheOnly) {
        if (const auto *shown = std::get_if<PlaybackInfoSuccessState>(&state())) {
            // With another item on show, that one stays visible and the new one is marked as
            // loading beside it. A reload of the same item changes nothing here.
            if (shown->itemInfo.id != item.id) {
                PlaybackInfoSuccessState next = *shown;
                next.loadingEpisode = item;
                emitState(std::move(next), true);
            }
        } else {
            emitState(PlaybackInfoLoadingState{}, true);
        }
    }

    // Without requestItemInfo the item passed in is shown as it is.
    Item loaded = item;
    if (requestItemInfo) {
        std::exception_ptr error;
        try {
            QCoro::Task<Item> asking = requests()->own([&] { return Repository::getItemInfo(_server, mode, item.id); });
            loaded = co_await std::move(asking);
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            // These failures end the pass quietly: the cubit has gone or closed, the cache had no
            // entry, this was the cache pass, or another item was wanted in the meantime. Only a
            // network failure for the item still wanted goes on to the toast.
            if (!self || self->isClosed() || isResponseCacheMiss(error) || mode == CacheMode::cacheOnly
                || !self->_currentItem || self->_currentItem->id != item.id)
                co_return;
            // If an item is on show it stays, and only the loading mark is taken off; the failure
            // state is for a page that has nothing to show.
            if (const auto *shown = std::get_if<PlaybackInfoSuccessState>(&self->state())) {
                PlaybackInfoSuccessState next = *shown;
                next.loadingEpisode.reset();
                self->emitState(std::move(next), true);
            } else {
                self->emitState(PlaybackInfoFailureState{}, true);
            }
            ErrorExtension::toast(error);
            co_return;
        }
        if (!self || self->isClosed())
            co_return;
    }
    // The same test for a pass that succeeded: if the user went on to another item during the
    // wait, this answer is dropped before it reaches the state.
    if (!_currentItem || _currentItem->id != loaded.id)
        co_return;

    // The lists come from the members, so those loaded for the item before stay visible until
    // their own answers replace them. The empty last value takes away the loading mark.
    emitState(PlaybackInfoSuccessState{loaded, _seasons, _episodes, _additionalParts, _similar, _boxSets,
                                       _otherSources, std::nullopt},
              true);

    const bool isMovie = loaded.type == QLatin1String("Movie");
    // A QCoro task starts running when it is created, so the lists are requested side by side and
    // awaitAll only waits for them. The item must already be on show at this point, because
    // _loadList writes into a success state only.
    std::vector<QCoro::Task<void>> loads;
    // A part count of 1, or none, means there are no further parts to ask for.
    if (loaded.partCount.value_or(0) > 1)
        loads.push_back(_loadList(mode, ListKind::additionalParts, loaded));
    if (requestEpisodes && loaded.seriesId && loaded.seasonId)
        loads.push_back(_loadList(mode, ListKind::episodes, loaded));
    if (requestSeasons && loaded.seriesId)
        loads.push_back(_loadList(mode, ListKind::seasons, loaded));
    if (isMovie && requestSimilar)
        loads.push_back(_loadList(mode, ListKind::similar, loaded));
    if (isMovie && requestBoxSets)
        loads.push_back(_loadList(mode, ListKind::boxSets, loaded));
    if (mode != CacheMode::cacheOnly) {
        // Not waited for: the page is complete without it; `_play` reads what is stored by then.
        QCoro::Task<std::optional<PlaybackInfo>> info = _getPlaybackInfo(loaded.id);
        // Dropping the handle does not stop the coroutine: a QCoro task runs on to its end without
        // it.
        Q_UNUSED(info);
    }
    QCoro::Task<void> all = awaitAll(std::move(loads));
    co_await std::move(all);
}

QCoro::Task<void> PlaybackInfoCubit::_loadList(CacheMode mode, ListKind kind, Item item)
{
    const ObjectGuard self(this);
    QList<Item> items;
    try {
        // The episode and season cases read seriesId without a check; _getData starts them only
        // for items that have one.
        switch (kind) {
        case ListKind::additionalParts: {
            QCoro::Task<ItemList> asking = requests()->own(
                [&] { return Repository::getAdditionalParts(_server, mode, item.id); });
            items = (co_await std::move(asking)).items;
            break;
        }
        case ListKind::episodes: {
            QCoro::Task<ItemList> asking = requests()->own(
                [&] { return Repository::getEpisodes(_server, mode, *item.seriesId, item.seasonId); });
            items = (co_await std::move(asking)).items;
            break;
        }
        case ListKind::seasons: {
            QCoro::Task<ItemList> asking = requests()->own(
                [&] { return Repository::getSeasons(_server, mode, *item.seriesId); });
            items = (co_await std::move(asking)).items;
            break;
        }
        case ListKind::similar: {
            QCoro::Task<ItemList> asking = requests()->own(
                [&] { return Repository::getSimilar(_server, mode, item.id); });
            items = (co_await std::move(asking)).items;
            break;
        }
        case ListKind::boxSets: {
            // The box sets are found the other way round: the query asks for sets that list this
            // item, at most 20 of them.
            ItemListQuery query;
            query.includeItemTypes = QList<ItemType>{ItemType::boxSet};
            query.listItemIds = QStringList{item.id};
            QCoro::Task<ItemList> asking = requests()->own(
                [&] { return Repository::getItemList(_server, mode, 20, 0, std::move(query)); });
            items = (co_await std::move(asking)).items;
            break;
        }
        }
    } catch (...) {
        co_return;   // the list keeps what it had
    }
    // Checked before the members are touched, as the cubit may have been deleted while the request
    // was waiting.
    if (!self || self->isClosed())
        co_return;
    // The member is written first, for states built later. Episodes of a season that was left
    // meanwhile are dropped here, before the shown state is reached as well.
    switch (kind) {
    case ListKind::additionalParts:
        _additionalParts = items;
        break;
    case ListKind::episodes:
        // Only while the page still shows that season.
        if (!_currentItem || _currentItem->seasonId != item.seasonId)
            co_return;
        _episodes = items;
        break;
    case ListKind::seasons:
        _seasons = items;
        break;
    case ListKind::similar:
        _similar = items;
        break;
    case ListKind::boxSets:
        _boxSets = items;
        break;
    }
    // If nothing is on show yet, the list waits in its member for the next success state.
    if (const auto *shown = std::get_if<PlaybackInfoSuccessState>(&state())) {
        PlaybackInfoSuccessState next = *shown;
        switch (kind) {
        case ListKind::additionalParts:
            next.additionalParts = items;
            break;
        case ListKind::episodes:
            next.episodes = items;
            break;
        case ListKind::seasons:
            next.seasons = items;
            break;
        case ListKind::similar:
            next.similar = items;
            break;
        case ListKind::boxSets:
            next.boxSets = items;
            break;
        }
        emitState(std::move(next), true);
    }
}

QCoro::Task<std::optional<PlaybackInfo>> PlaybackInfoCubit::_getPlaybackInfo(QString itemId)
{
    // An info that is already stored is returned without a request, so a later pass for the same
    // item keeps its play session.
    if (const std::optional<PlaybackInfo> stored = getPlaybackInfoFromCache(itemId))
        co_return stored;
    const ObjectGuard self(this);
    std::optional<PlaybackInfo> info;
    try {
        QCoro::Task<PlaybackInfo> asking = requests()->own([&] { return Repository::getPlaybackInfo(_server, itemId); });
        info = co_await std::move(asking);
    } catch (...) {
        co_return std::nullopt;   // nothing kept: the next pass asks again
    }
    // With the cubit gone there is nowhere to store the answer, but the caller still gets it.
    if (!self)
        co_return info;
    // The first answer stays (with its play session) for the page's life.
    if (!self->_playbackInfos.contains(itemId))
        self->_playbackInfos.insert(itemId, *info);
    // Two calls for one item can both be waiting, since neither finds a stored info. The first to
    // finish stores its answer, and the second returns that one instead of its own, so both work
    // with the same play session.
    co_return self->_playbackInfos.value(itemId);
}

QCoro::Task<void> PlaybackInfoCubit::changeSeason(Item season)
{
    const ObjectGuard self(this);
    // A new run number makes searches still under way drop their results. Resetting the list as
    // well lets getOtherSources start again, since it does nothing while a list is set.
    ++_otherSourcesRun;
    _otherSources.reset();
    if (const auto *shown = std::get_if<PlaybackInfoSuccessState>(&state())) {
        PlaybackInfoSuccessState next = *shown;
        next.otherSources.reset();
        emitState(std::move(next), true);
    }
    // Each step finds the season's first episode and then loads the page for it, the cache step
    // before the network step. If the cache has nothing, the page simply waits for the network.
    QCoro::Task<void> cached = _seasonStep(CacheMode::cacheOnly, season);
    co_await std::move(cached);
    if (!self || self->isClosed())
        co_return;
    QCoro::Task<void> network = self->_seasonStep(CacheMode::networkOnlyAndUpdate, std::move(season));
    co_await std::move(network);
}

QCoro::Task<void> PlaybackInfoCubit::_seasonStep(CacheMode mode, Item season)
{
    const ObjectGuard self(this);
    std::optional<Item> first;
    std::exception_ptr error;
    try {
        ItemListQuery query;
        // With a limit of 1 from position 0, the query returns just the first item below the
        // season.
        query.parentId = season.id;
        QCoro::Task<ItemList> asking = requests()->own(
            [&] { return Repository::getItemList(_server, mode, 1, 0, std::move(query)); });
        const ItemList list = co_await std::move(asking);
        if (!list.items.isEmpty())
            first = list.items.first();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || self->isClosed())
        co_return;
    if (error) {
        // A failed cache step stays quiet because the network step follows; a network failure is
        // shown, and the page keeps the episode it had.
        if (mode != CacheMode::cacheOnly && !isResponseCacheMiss(error))
            ErrorExtension::toast(error);
        co_return;
    }
    // An empty season changes nothing on the page.
    if (!first)
        co_return;
    // The seasons are not asked for again: the episode belongs to the same series, and the member
    // still holds its list.
    QCoro::Task<void> pass = self->_getData(mode, std::move(*first), false);
    co_await std::move(pass);
}

void PlaybackInfoCubit::updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData)
{
    // Item ids belong to one server, so a change on another server is ignored even when the id is
    // the same.
    if (_server.id() != serverId)
        return;
    const auto *shown = std::get_if<PlaybackInfoSuccessState>(&state());
    if (!shown)
        return;
    // The change goes into a copy of the state and into the member lists too. With the members
    // left out, the next state _getData builds from them would bring back the old favourite or
    // played mark.
    PlaybackInfoSuccessState next = *shown;
    if (next.itemInfo.id == itemId)
        next.itemInfo = next.itemInfo.copyWith(std::nullopt, userData);
    replaceUserData(next.episodes, itemId, userData);
    replaceUserData(next.additionalParts, itemId, userData);
    replaceUserData(next.similar, itemId, userData);
    replaceUserData(next.boxSets, itemId, userData);
    replaceUserData(_episodes, itemId, userData);
    replaceUserData(_additionalParts, itemId, userData);
    replaceUserData(_similar, itemId, userData);
    replaceUserData(_boxSets, itemId, userData);
    emitState(std::move(next), true);
}

// ---- other sources

QStringList PlaybackInfoCubit::providerKeys(const std::optional<QString> &imdb, const std::optional<QString> &tvdb,
                                            const std::optional<QString> &tmdb)
{
    // Each key joins the provider's name and the id with a dot, for example "imdb.tt12" and
    // "tmdb.603". Missing ids are skipped, so an empty result means there is nothing to search by.
    QStringList keys;
    if (imdb)
        keys << QStringLiteral("imdb.") + *imdb;
    if (tvdb)
        keys << QStringLiteral("tvdb.") + *tvdb;
    if (tmdb)
        keys << QStringLiteral("tmdb.") + *tmdb;
    return keys;
}

void PlaybackInfoCubit::_updateOtherSources(std::optional<QList<OtherSourcesState>> list)
{
    // No list at all is ignored, while an empty list is stored: it says that the search is over
    // without any server to show.
    if (!list || isClosed())
        return;
    _otherSources = list;
    if (const auto *shown = std::get_if<PlaybackInfoSuccessState>(&state())) {
        PlaybackInfoSuccessState next = *shown;
        next.otherSources = list;
        emitState(std::move(next), true);
    }
}

void PlaybackInfoCubit::_finishServerSearch(qint64 serverId, bool failed, const QList<Item> &found)
{
    OtherSourcesState::Changes changes;
    changes.status = failed ? OtherSourcesStatus::failure : OtherSourcesStatus::success;
    // After a failure the data field is left unset, so items found before the error are not passed
    // on.
    if (!failed)
        changes.data = found;
    _replaceRecord(serverId, changes);
}

void PlaybackInfoCubit::_replaceRecord(qint64 serverId, const OtherSourcesState::Changes &changes)
{
    // After a season change the list is gone, and a late result has no record to go into.
    if (isClosed() || !_otherSources)
        return;
    // The list is rebuilt in the same order with only this server's record replaced, so servers
    // can finish in any order without disturbing each other.
    QList<OtherSourcesState> next;
    for (const OtherSourcesState &record : std::as_const(*_otherSources))
        next << (record.embyServerId == serverId ? record.copyWith(changes) : record);
    _updateOtherSources(std::move(next));
}

void PlaybackInfoCubit::getOtherSources()
{
    // One search per item: a list that is set, even an empty or a restored one, stops a second
    // search.
    if (_otherSources || isClosed())
        return;
    const std::optional<Item> item = getSuccessItem();
    if (!item)
        return;
    QList<EmbyServer> servers;
    // The searches below read the server's id without a check, so servers without one are left out
    // here. Jellyfin servers are not searched.
    for (const EmbyServer &server : EmbyServerCubit::instance().state().servers.value_or(QList<EmbyServer>()))
        if (!server.isJellyfin() && server.id())
            servers << server;
    // The searches carry this number along and compare it after their waits; changeSeason and
    // restoreOtherSources raise it to cancel them.
    const qint64 run = ++_otherSourcesRun;
    if (item->type == QLatin1String("Movie")) {
        QCoro::Task<void> search = _getMovieOtherSource(*item, servers, run);
        Q_UNUSED(search);
    } else if (item->type == QLatin1String("Episode")) {
        QCoro::Task<void> search = _getSeasonOtherSources(*item, servers, run);
        Q_UNUSED(search);
    }
}

QCoro::Task<void> PlaybackInfoCubit::_getMovieOtherSource(Item movie, QList<EmbyServer> servers, qint64 run)
{
    const std::optional<QString> imdb = movie.getImdb();
    const std::optional<QString> tvdb = numberText(movie.getTvdb());
    const std::optional<QString> tmdb = numberText(movie.getTmdb());
    const QStringList keys = providerKeys(imdb, tvdb, tmdb);
    if (keys.isEmpty()) {
        // Without ids no server can be asked. The empty list ends the matter, so calling
        // getOtherSources again does not repeat it.
        _updateOtherSources(QList<OtherSourcesState>());
        co_return;
    }
    QList<OtherSourcesState> records;
    for (const EmbyServer &server : servers)
        records << OtherSourcesState{imdb, tvdb, tmdb, *server.id(), OtherSourcesStatus::loading, {}};
    // The records must be in place before the searches start, because each search writes its
    // result into the record of its server. Record i belongs to server i, which the loop below
    // relies on.
    _updateOtherSources(records);
    std::vector<QCoro::Task<void>> searches;
    for (qsizetype i = 0; i < servers.size(); ++i)
        searches.push_back(_searchMovie(servers.at(i), keys, records.at(i), run));
    QCoro::Task<void> all = awaitAll(std::move(searches));
    co_await std::move(all);
}

QCoro::Task<void> PlaybackInfoCubit::_searchMovie(EmbyServer server, QStringList keys, OtherSourcesState searched,
                                                  qint64 run)
{
    const ObjectGuard self(this);
    QList<Item> found;
    bool failed = false;
    try {
        QCoro::Task<ItemList> asking = requests()->own(
            [&] { return Repository::searchItemByProviderIds(server, keys, {ItemType::movie}); });
        const ItemList list = co_await std::move(asking);
        // The server's answer is filtered again by matches(), so only items that share an id with
        // the movie are kept.
        for (const Item &item : list.items)
            if (matches(item, searched))
                found << item;
    } catch (...) {
        failed = true;
    }
    // A result from an older run is thrown away, even if the same server is being searched again
    // by now.
    if (!self || self->isClosed() || self->_otherSourcesRun != run)
        co_return;
    self->_finishServerSearch(searched.embyServerId, failed, found);
}

QCoro::Task<void> PlaybackInfoCubit::_getSeasonOtherSources(Item episode, QList<EmbyServer> servers, qint64 run)
{
    const ObjectGuard self(this);
    // The series gives the ids to search by and parentIndexNumber gives the season; without either
    // nothing is stored, and no server shows as loading.
    if (!episode.seriesId || !episode.parentIndexNumber)
        co_return;
    QList<OtherSourcesState> records;
    // The ids are still unknown here, but the records go out first so that the servers show as
    // loading while the series is fetched.
    for (const EmbyServer &server : servers)
        records << OtherSourcesState{std::nullopt, std::nullopt, std::nullopt, *server.id(), OtherSourcesStatus::loading, {}};
    _updateOtherSources(records);

    std::optional<Item> series;
    try {
        // The search goes by the ids of the series, not of the episode; cacheFirst spares a
        // request when the series is in the cache.
        QCoro::Task<Item> asking = requests()->own(
            [&] { return Repository::getItemInfo(_server, CacheMode::cacheFirst, *episode.seriesId); });
        series = co_await std::move(asking);
    } catch (...) {
    }
    // A season change meanwhile dropped the search.
    if (!self || self->isClosed() || self->_otherSourcesRun != run || !self->_otherSources)
        co_return;
    // Without the series no server can be searched, so each record is set to failed instead of
    // staying on loading.
    if (!series) {
        QList<OtherSourcesState> failed;
        for (const OtherSourcesState &record : std::as_const(*self->_otherSources))
            failed << record.copyWith({.status = OtherSourcesStatus::failure});
        self->_updateOtherSources(failed);
        co_return;
    }
    const std::optional<QString> imdb = series->getImdb();
    const std::optional<QString> tvdb = numberText(series->getTvdb());
    const std::optional<QString> tmdb = numberText(series->getTmdb());
    QList<OtherSourcesState> withIds;
    // Only the ids are filled in; the status stays loading until the server's own search ends. The
    // order is kept, so withIds.at(i) still belongs to servers.at(i).
    for (const OtherSourcesState &record : std::as_const(*self->_otherSources))
        withIds << record.copyWith({.imdb = imdb, .tvdb = tvdb, .tmdb = tmdb});
    const QStringList keys = providerKeys(imdb, tvdb, tmdb);
    if (keys.isEmpty()) {
        self->_updateOtherSources(QList<OtherSourcesState>());
        co_return;
    }
    self->_updateOtherSources(withIds);
    std::vector<QCoro::Task<void>> searches;
    for (qsizetype i = 0; i < servers.size(); ++i)
        searches.push_back(
            self->_getOtherSourcesEpisodes(servers.at(i), keys, withIds.at(i), *episode.parentIndexNumber, run));
    QCoro::Task<void> all = awaitAll(std::move(searches));
    co_await std::move(all);
}

QCoro::Task<void> PlaybackInfoCubit::_getOtherSourcesEpisodes(EmbyServer server, QStringList keys,
                                                              OtherSourcesState searched, qint64 seasonNumber,
                                                              qint64 run)
{
    const ObjectGuard self(this);
    QList<Item> episodes;
    bool failed = false;
    try {
        QCoro::Task<ItemList> asking = requests()->own(
            [&] { return Repository::searchItemByProviderIds(server, keys, {ItemType::series}); });
        const ItemList list = co_await std::move(asking);
        // A server may return several matching series. Their episodes of the wanted season are
        // collected one request after another into one list.
        for (const Item &series : list.items) {
            if (!matches(series, searched))
                continue;
            if (!self || self->isClosed())
                co_return;   // the page went while the search answered: nothing more is asked
            QCoro::Task<ItemList> season = self->requests()->own(
                [&] { return Repository::getFullEpisodes(server, seasonNumber, series.id); });
            episodes << (co_await std::move(season)).items;
        }
    } catch (...) {
        // One failed request fails the whole server: the episodes collected so far are not passed
        // on.
        failed = true;
    }
    if (!self || self->isClosed() || self->_otherSourcesRun != run)
        co_return;
    self->_finishServerSearch(searched.embyServerId, failed, episodes);
}

OtherSourceResult PlaybackInfoCubit::getOtherSourceResult() const
{
    OtherSourceResult result;
    const std::optional<Item> page = getSuccessItem();
    for (const OtherSourcesState &record : _otherSources.value_or(QList<OtherSourcesState>())) {
        if (record.status == OtherSourcesStatus::failure)
            continue;
        if (record.status == OtherSourcesStatus::loading) {
            ++result.loadingCount;
            continue;
        }
        // A server deleted while the page is open has no record any more: its copies go too.
        const std::optional<EmbyServer> server = embyServerByIdMaybe(record.embyServerId);
        if (!server)
            continue;
        for (const Item &item : record.data) {
            // For a series the record holds the whole season, and only the episode with the page's
            // number counts. On episode 5, a record of 10 episodes adds just the sources of its
            // number 5. Two items without a number match as well.
            if (item.indexNumber != (page ? page->indexNumber : std::nullopt))
                continue;
            // The count is that of all episodes found on that server, 10 in such a record, not of
            // the matching ones; other types carry no count.
            const std::optional<qint64> episodeCount = item.type == QLatin1String("Episode")
                ? std::optional<qint64>(record.data.size())
                : std::nullopt;
            // Each media source becomes an entry of its own, so an item with three versions adds
            // three, and one without sources adds none.
            for (const MediaSource &source : item.mediaSources.value_or(QList<MediaSource>()))
                result.sources << SourceWrapper{*server, item, source, episodeCount};
        }
    }
    return result;
}

std::optional<QList<OtherSourcesState>> PlaybackInfoCubit::_getValidOtherSources() const
{
    // This reads the list in the shown state. No value means no search is on show; an empty list
    // means that no server has succeeded.
    const auto *shown = std::get_if<PlaybackInfoSuccessState>(&state());
    if (!shown || !shown->otherSources)
        return std::nullopt;
    QList<OtherSourcesState> valid;
    for (const OtherSourcesState &record : *shown->otherSources)
        if (record.status == OtherSourcesStatus::success)
            valid << record;
    return valid;
}

std::optional<qint64> PlaybackInfoCubit::saveOtherSources()
{
    // Cleared before anything else, so a save that finds nothing also removes the older entry, and
    // its key no longer restores anything.
    restoreOtherSourcesMap().clear();
    const std::optional<QList<OtherSourcesState>> valid = _getValidOtherSources();
    if (!valid || valid->isEmpty())
        return std::nullopt;
    // A key of its own for each save; only one entry is ever kept.
    static qint64 serial = 0;
    // The keys run 1, 2, 3 and so on for the life of the program, so an old key never meets a
    // newer entry.
    const qint64 key = ++serial;
    restoreOtherSourcesMap().insert(key, *valid);
    return key;
}

void PlaybackInfoCubit::restoreOtherSources(qint64 key)
{
    // Stops searches of this cubit that are still under way from writing over the restored list.
    ++_otherSourcesRun;
    const auto found = restoreOtherSourcesMap().constFind(key);
    // An unknown key leaves no list, so getOtherSources will search afresh. A known one fills the
    // member, and the next success state built by _getData carries it to the page.
    if (found == restoreOtherSourcesMap().constEnd())
        _otherSources.reset();
    else
        _otherSources = *found;
}
