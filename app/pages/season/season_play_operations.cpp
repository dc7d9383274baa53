/*
 * Starts one item in one of three players at its saved position. `play` works out the start and
 * hands it to the branch for the player type: the player program and the external player are
 * called through `_services`, the in-app player by pushing a route. The first two get the server
 * record looked up anew for each playback, the in-app route only the server's id. The loading flag
 * belongs to the external branch alone.
 */
#include "pages/season/season_play_operations.h"
#include "common/state/holder_guard.h"

#include "common/global/app_config_cubit.h"
#include "common/router/app_router.h"
#include "common/state/emby_server_cubit.h"
#include "pages/player/external_player.h"
#include "pages/player/qt_player_launcher.h"

#include <QVariantList>

SeasonPlayOperations::SeasonPlayOperations(EmbyServer server, AppRouter *router, QObject *parent)
    : QObject(parent), _server(std::move(server)), _router(router)
{
    qRegisterMetaType<PlaybackData>("PlaybackData");
    _services.playProgram = [](QtPlaybackData data) { return ZelvoPlayer::play(std::move(data)); };
    _services.playExternal = [](EmbyServer server, PlaybackData data) {
        return ExternalPlayer::play(std::move(server), std::move(data));
    };
}

EmbyServer SeasonPlayOperations::_currentServer() const
{
    // The record as the server list has it now (a routing or a new login may have changed).
    if (_server.id())
        if (const std::optional<EmbyServer> fresh = embyServerByIdMaybe(*_server.id()))
            return *fresh;
    // Reached without a server id, or when the lookup finds no record for it: the copy taken at
    // construction has to do.
    return _server;
}

// Ten ticks make a microsecond: a saved position of 900000000 ticks becomes 90000000 microseconds,
// which is 90 seconds.
std::chrono::microseconds SeasonPlayOperations::startPosition(const Item &item)
{
    // Ticks of 100 ns.
    return std::chrono::microseconds((item.userData ? item.userData->playbackPositionTicks : 0) / 10);
}

PlaybackData SeasonPlayOperations::inAppData(const Item &item, std::chrono::microseconds start)
{
    PlaybackData data;
    data.item = item;
    data.startPosition = start;
    const AppConfigCubit *settings = AppConfigCubit::instance();
    // Absent settings count as secondary subtitles being off. When they are on, the index keeps
    // the default of `PlaybackData`.
    if (!settings || !settings->state().enableSecondarySubtitle)
        data.secondarySubtitleStreamIndex = -1;
    return data;
}

QtPlaybackData SeasonPlayOperations::programData(const Item &item, std::chrono::microseconds start) const
{
    // The launcher sets the secondary subtitle to -1 while secondary subtitles are off; nothing
    // else is chosen here.
    PlaybackData choices;
    choices.item = item;
    choices.startPosition = start;
    return ZelvoPlayer::createPlaybackData(_currentServer(), choices);
}

qint64 SeasonPlayOperations::chosenPlayerType(int requested)
{
    // 0 is a real request, the player program, so only negative values fall through to the
    // setting. Without a settings object the answer is 0 too.
    if (requested >= 0)
        return requested;
    const AppConfigCubit *settings = AppConfigCubit::instance();
    return settings ? settings->state().playerType : 0;
}

QCoro::Task<void> SeasonPlayOperations::play(Item item, qint64 playerType, QList<Item> episodes)
{
    // Read before the branches below, two of which move `item` away.
    const std::chrono::microseconds start = startPosition(item);
    switch (playerType) {
    case 0: {
        QCoro::Task<void> playing = _playWithQTPlayer(std::move(item), start);
        co_await std::move(playing);
        break;
    }
    case 1:
        // There is nothing to await in this branch: the task completes as soon as the route has
        // been pushed.
        _playWithInAppPlayer(item, start);
        break;
    case 2: {
        QCoro::Task<void> playing = _playWithExternalPlayer(std::move(item), start, std::move(episodes));
        co_await std::move(playing);
        break;
    }
    default:
        break;
    }
}

QCoro::Task<void> SeasonPlayOperations::_playWithQTPlayer(Item item, std::chrono::microseconds start)
{
    // The launcher reports its own failures; its result changes nothing here.
    QCoro::Task<bool> playing = _services.playProgram(programData(item, start));
    // Nothing of this object is used after the wait, so there is no guard here, unlike in
    // `_playWithExternalPlayer`.
    co_await std::move(playing);
}

void SeasonPlayOperations::_playWithInAppPlayer(const Item &item, std::chrono::microseconds start)
{
    // The pointer is null when no router was given, and a QPointer also turns null once the router
    // is destroyed; either way nothing is played.
    if (!_router)
        return;
    // The order matters to whoever unpacks the list: the server id first, 0 when there is none,
    // then the playback data.
    const QVariantList extra{QVariant::fromValue(_server.id().value_or(0)), QVariant::fromValue(inAppData(item, start))};
    _router->pushRoute(QStringLiteral("/player"), extra);
}

QCoro::Task<void> SeasonPlayOperations::_playWithExternalPlayer(Item item, std::chrono::microseconds start,
                                                                QList<Item> episodes)
{
    // This object may be destroyed while the player starts, so the flag is lowered at the end only
    // if the guard still holds.
    const ObjectGuard self(this);
    PlaybackData data;
    data.item = std::move(item);
    data.startPosition = start;
    data.episodes = std::move(episodes);
    // Raised before the start and lowered after the catch, which swallows every exception, so
    // success and failure both come to the same closing step.
    _setExternalLoading(true);
    try {
        QCoro::Task<void> starting = _services.playExternal(_currentServer(), std::move(data));
        co_await std::move(starting);
    } catch (...) {
        // The player shows its own failures; the dialog closes in any case.
    }
    if (self)
        self->_setExternalLoading(false);
}

void SeasonPlayOperations::_setExternalLoading(bool loading)
{
    // Setting the value it already has emits nothing, so listeners hear of real changes only.
    if (_externalLoading == loading)
        return;
    _externalLoading = loading;
    emit externalLoadingChanged();
}
