/*
 * Draws a random item from a library and starts it in one of two players. shuffle() asks the
 * server for random items, swaps a drawn series for its first episode with a second request,
 * publishes the result and passes it to play(). A state goes out before the first request, before
 * playback and at the end, so isLoading stays true across both requests. After each wait the
 * guard's alive flag is read before any member is touched.
 */
#include "pages/view/view_cubit.h"

#include "common/global/app_config_cubit.h"
#include "common/network/repository.h"
#include "common/network/request_cancel.h"
#include "common/router/app_router.h"
#include "common/state/holder_guard.h"
#include "pages/player/qt_player_launcher.h"

ViewCubit::ViewCubit(EmbyServer server, QString collectionType, QObject *parent)
    : Cubit<ViewState>(ViewState{}, parent),
      _server(std::move(server)),
      _collectionType(std::move(collectionType))
{
}

QList<ItemType> ViewCubit::shuffleTypes(const QString &collectionType)
{
    if (collectionType == QLatin1String("tvshows"))
        return {ItemType::series};
    return {ItemType::movie, ItemType::musicVideo, ItemType::video};
}

// One series is enough because a second request then finds its episode; in other libraries 100
// items are requested though shuffle() uses only the first.
int ViewCubit::shuffleLimit(const QString &collectionType)
{
    return collectionType == QLatin1String("tvshows") ? 1 : 100;
}

QCoro::Task<void> ViewCubit::shuffle(QString libraryId)
{
    if (isClosed())
        co_return;
    // This also clears the item of an earlier draw, so a draw that finds nothing ends as {false,
    // nullopt}.
    emitState(ViewState{true, std::nullopt});
    HolderGuard guard(this);
    ItemListQuery query;
    query.parentId = libraryId;
    query.sortBy = QList<SortBy>{SortBy::random};
    query.includeItemTypes = shuffleTypes(_collectionType);
    query.recursive = true;
    auto drawing = guard(requests()->own(
        [&] { return Repository::getItemList(_server, CacheMode::networkOnly, shuffleLimit(_collectionType), 0, query); }));
    const Guarded<ItemList> drawn = co_await std::move(drawing);
    if (!drawn.alive)
        co_return;   // the screen closed: nothing plays
    std::optional<Item> item;
    if (drawn.value && !drawn.value->items.isEmpty())
        item = drawn.value->items.first();
    if (item && ItemTypes::formType(item->type) == ItemType::series) {
        auto episodes = guard(requests()->own(
            [&] { return Repository::getEpisodes(_server, CacheMode::networkOnly, item->id, std::nullopt, 1, 0); }));
        const Guarded<ItemList> first = co_await std::move(episodes);
        if (!first.alive)
            co_return;
        // A series without episodes empties the item, so the series itself never reaches play().
        item = first.value && !first.value->items.isEmpty() ? std::optional<Item>(first.value->items.first())
                                                            : std::nullopt;
    }
    if (item) {
        emitState(ViewState{true, item});
        play(*item);
    }
    emitState(ViewState{false, state().shuffleItem});
}

void ViewCubit::play(const Item &item)
{
    // A function set through setPlayer() wins over the settings; with neither, type 0 selects the
    // player program.
    const qint64 playerType = _player.playerType ? _player.playerType()
        : AppConfigCubit::instance()             ? AppConfigCubit::instance()->state().playerType
                                                 : 0;
    const bool secondary = _player.enableSecondarySubtitle ? _player.enableSecondarySubtitle()
        : AppConfigCubit::instance()
        ? AppConfigCubit::instance()->state().enableSecondarySubtitle
        : false;
    PlaybackData data;
    data.item = item;
    if (!secondary)
        data.secondarySubtitleStreamIndex = -1;
    if (playerType == 0) {
        const QtPlaybackData request = ZelvoPlayer::createPlaybackData(_server, data);
        if (_player.playProgram)
            _player.playProgram(request);
        else
            ZelvoPlayer::play(request);   // its outcome is not awaited
        return;
    }
    // The list is positional: server id first, 0 when the record has none, then the playback data.
    const QVariant extra = QVariantList{QVariant::fromValue(_server.id().value_or(0)), QVariant::fromValue(data)};
    if (_player.pushRoute)
        _player.pushRoute(QStringLiteral("/player"), extra);
    else
        AppRouter::instance()->pushRoute(QStringLiteral("/player"), extra);
}
