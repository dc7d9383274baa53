/*
 * Ties one page's data holder, stream selector and players together. A state published by the
 * cubit reaches `_onStateChanged`, which redraws the selector for a changed item; the selector's
 * choices then flow through `playbackData` into `play`, which hands them to one of three players.
 * Copies found on other servers become dialog rows, and a chosen row is either selected in place
 * or opened as a new page. Coroutines that touch the model after a `co_await` hold an
 * `ObjectGuard` and go through `self`, because the model may be destroyed while they wait.
 * `stop()` closes the cubit, which is what `isShown()` reports on.
 */
#include "pages/media_info/playback_info_screen.h"
#include "common/state/holder_guard.h"

#include "common/cache/image_provider.h"
#include "common/global/app_config_cubit.h"
#include "common/network/emby_urls.h"
#include "common/router/app_router.h"
#include "common/state/emby_server_cubit.h"
#include "pages/media_info/other_source_dialog.h"
#include "pages/media_info/remember_tracks_helper.h"
#include "pages/player/external_player.h"
#include "pages/player/qt_player_launcher.h"
#include "s.h"

#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QVariantList>

#include <exception>

using namespace std::chrono_literals;

// The initialisers run in the header's declaration order: `_server` is copied from `server` before
// the cubit's initialiser moves it away. Declaring `_cubit` ahead of `_server` would leave
// `_server` built from a moved-from value. The cubit and the selector are children of this object,
// so Qt deletes them with it.
PlaybackInfoScreenModel::PlaybackInfoScreenModel(EmbyServer server, Item item, std::optional<QString> mediaSourceId,
                                                 std::optional<qint64> otherSourcesKey, AppRouter *router,
                                                 QObject *parent)
    : QObject(parent),
      _server(server),
      _item(std::move(item)),
      _otherSourcesKey(otherSourcesKey),
      _router(router),
      _cubit(new PlaybackInfoCubit(std::move(server), this)),
      _selector(new MediaSourceSelectorState(std::move(mediaSourceId), this)),
      _askItemInfo(!otherSourcesKey)
{
    qRegisterMetaType<PlaybackData>("PlaybackData");
    qRegisterMetaType<Item>();
    // Both services take their arguments by value and move them on, so a replacement set through
    // `services()` owns its data for as long as its coroutine runs.
    _services.playProgram = [](QtPlaybackData data) { return ZelvoPlayer::play(std::move(data)); };
    _services.playExternal = [](EmbyServer server, PlaybackData data) {
        return ExternalPlayer::play(std::move(server), std::move(data));
    };
    // The order of these two connections matters. Qt calls slots in connection order, so the
    // selector is already updated when `pageStateChanged` reaches the view, and rows rebuilt then
    // mark the current copy from the new selection.
    connect(_cubit, &CubitBase::stateChanged, this, &PlaybackInfoScreenModel::_onStateChanged);
    connect(_cubit, &CubitBase::stateChanged, this, &PlaybackInfoScreenModel::pageStateChanged);
}

PlaybackInfoScreenModel::~PlaybackInfoScreenModel()
{
    // The cubit is still alive here, as children are deleted later, in the QObject destructor.
    stop();
}

EmbyServer PlaybackInfoScreenModel::_currentServer() const
{
    // The record as the server list has it now (a routing or login may have changed).
    if (const std::optional<EmbyServer> fresh = embyServerByIdMaybe(_server.id()))
        return *fresh;
    // A server no longer found under its id falls back to the copy taken when the page was opened.
    return _server;
}

QCoro::Task<void> PlaybackInfoScreenModel::loadFromCache()
{
    // Used after each wait below in place of `this`, which may be dangling by then.
    const ObjectGuard self(this);
    if (_otherSourcesKey)
        _cubit->restoreOtherSources(*_otherSourcesKey);
    // The remembered choices before the selector first chooses.
    QCoro::Task<void> remembering = RememberTracksHelper::instance().load();
    co_await std::move(remembering);
    if (!self || !self->isShown())
        co_return;
    // The last argument is false for a page opened with a saved other-sources key, matching what
    // the first network pass asks for.
    QCoro::Task<void> cached =
        self->_cubit->_getData(CacheMode::cacheOnly, self->_item, true, !self->_otherSourcesKey);
    co_await std::move(cached);
}

QCoro::Task<void> PlaybackInfoScreenModel::loadFromNetwork()
{
    // The flag is read and then raised before the request starts, so even a failed first pass
    // counts. With a key the first call passes false and a retry passes true; without a key both
    // pass true.
    const bool askItemInfo = _askItemInfo;
    _askItemInfo = true;
    return _cubit->_getData(CacheMode::networkOnlyAndUpdate, _cubit->currentItem().value_or(_item), true, askItemInfo);
}

QCoro::Task<void> PlaybackInfoScreenModel::refresh()
{
    // The same call that `play` makes after the player program has ended.
    return _cubit->refreshData(_cubit->getSuccessItem(), false, false, false);
}

void PlaybackInfoScreenModel::stop()
{
    _cubit->close();
}

void PlaybackInfoScreenModel::_onStateChanged()
{
    // States without a loaded item, and states whose item equals the last drawn one, leave the
    // selector alone, so a change elsewhere in the state does not redraw it over the user's
    // choices.
    const std::optional<Item> shown = _cubit->getSuccessItem();
    if (!shown || (_drawnItem && *_drawnItem == *shown))
        return;
    _drawnItem = shown;
    _selector->update(*shown, _currentServer());
}

void PlaybackInfoScreenModel::changeEpisode(Item episode)
{
    // Choosing the episode already on the page, or the one already being loaded, starts no second
    // load.
    if (const std::optional<Item> shown = _cubit->getSuccessItem(); shown && shown->id == episode.id)
        return;
    if (const std::optional<Item> loading = _cubit->getLoadingEpisode(); loading && loading->id == episode.id)
        return;
    // Must come before the load: a state published by it leads to `_selector->update`, which needs
    // the carried choices in place.
    _selector->carryOver();
    // A QCoro task starts at once and runs on after its handle is dropped, so nobody has to await
    // it here.
    QCoro::Task<void> loading = _cubit->getData(std::move(episode), true, false, false);
    Q_UNUSED(loading);
}

// A given `startPosition` wins even when it is 0, since only its presence is tested. Otherwise the
// resume point is converted from ticks of 100 ns to microseconds by dividing by 10: 6,000,000,000
// ticks become 600,000,000 µs, ten minutes.
PlaybackData PlaybackInfoScreenModel::playbackData(const Item &item,
                                                   std::optional<std::chrono::microseconds> startPosition) const
{
    const MediaSourceSelectorState::Settings settings = MediaSourceSelectorState::Settings::current();
    const MediaSourceSelectorState::PlayChoice choice = _selector->playChoice(settings.enableSecondarySubtitle);
    PlaybackData data;
    data.item = item;
    // Never none: a chapter's start, else the resume point (0 without one).
    data.startPosition = startPosition
        ? *startPosition
        : std::chrono::microseconds(
            (item.userData ? item.userData->playbackPositionTicks : 0) / 10);
    data.sourceId = choice.sourceId;
    data.audioStreamIndex = choice.audioIndex;
    data.subtitleStreamIndex = choice.subtitleIndex;
    data.secondarySubtitleStreamIndex = choice.secondarySubtitleIndex;
    data.playbackInfo = _cubit->getPlaybackInfoFromCache(item.id);
    data.serverRouting = _selector->serverRouting;
    return data;
}

QCoro::Task<void> PlaybackInfoScreenModel::play(Item item, qint64 playerType,
                                                std::optional<std::chrono::microseconds> startPosition)
{
    const ObjectGuard self(this);
    // The request and the server are captured before the first wait, so a menu changed while the
    // choices are being saved does not alter this playback.
    PlaybackData data = playbackData(item, startPosition);
    const EmbyServer server = _currentServer();

    // The choice is remembered first. A failed write of the preferences must not keep the play
    // from starting: the choice stays remembered in memory for this run.
    try {
        QCoro::Task<void> saving = RememberTracksHelper::instance().saveRememberTrackWithItem(
            item, data.sourceId, data.audioStreamIndex, data.subtitleStreamIndex, data.secondarySubtitleStreamIndex);
        co_await std::move(saving);
    } catch (const std::exception &e) {
        qWarning() << "remembered tracks not stored:" << e.what();
    } catch (...) {
        qWarning() << "remembered tracks not stored";
    }
    if (!self)
        co_return;

    switch (playerType) {
    case 0: {
        const QtPlaybackData request = ZelvoPlayer::createPlaybackData(server, data);
        QCoro::Task<bool> playing = self->_services.playProgram(request);
        // Resumes when the player task finishes. A false result, a destroyed model or a closed
        // page ends here without a reload.
        const bool ended = co_await std::move(playing);
        if (!ended || !self || !self->isShown())
            co_return;
        // Fresh resume point, played state and episodes; seasons, similar and collections stay.
        QCoro::Task<void> refreshing = self->_cubit->refreshData(self->_cubit->getSuccessItem(), false, false, false);
        co_await std::move(refreshing);
        break;
    }
    case 1: {
        // `_router` is a QPointer: null when none was given and also once the router has been
        // destroyed.
        if (!self->_router)
            co_return;
        // The route reads its arguments by position: the server id first, with 0 standing for no
        // id, then the request.
        const QVariantList extra{QVariant::fromValue(server.id().value_or(0)), QVariant::fromValue(data)};
        self->_router->pushRoute(QStringLiteral("/player"), extra);
        break;
    }
    case 2: {
        // Only this player gets the episode list, and it must be filled in before `data` is moved
        // into the call below.
        data.episodes = self->_cubit->getSuccessEpisodes();
        self->_externalLoading = true;
        emit self->externalLoadingChanged();
        try {
            QCoro::Task<void> starting = self->_services.playExternal(server, std::move(data));
            co_await std::move(starting);
        } catch (...) {
            // The player shows its own failures; the dialog closes in any case.
        }
        // The model may have gone while the player was starting; the flag and the signal belong to
        // it. Since exceptions are swallowed above, a failed start also reaches the lines that
        // lower the flag.
        if (!self)
            co_return;
        self->_externalLoading = false;
        emit self->externalLoadingChanged();
        break;
    }
    default:
        break;
    }
}

void PlaybackInfoScreenModel::showOtherSources()
{
    _cubit->getOtherSources();
}

QCoro::Task<void> PlaybackInfoScreenModel::applyOtherSource(SourceWrapper choice)
{
    const ObjectGuard self(this);
    co_await QCoro::sleepFor(300ms);
    if (!self || !self->isShown())
        co_return;
    // Read after the pause, so the comparison uses the item the page shows now, not the one shown
    // when the dialog closed.
    const std::optional<Item> shown = self->_cubit->getSuccessItem();
    // Both the server and the source id have to match, because a source id is looked up only among
    // the versions of the shown item. If no version matches, control falls through to the page
    // replacement.
    if (choice.server.id() == self->_server.id() && shown) {
        for (const MediaSource &source : shown->mediaSources.value_or(QList<MediaSource>()))
            if (source.id == choice.source.id) {
                self->_selector->selectSource(source);
                co_return;
            }
    }
    if (!self->_router)
        co_return;
    // The found sources are saved under a key that travels with the route, for `loadFromCache` to
    // restore. Without a key an invalid QVariant keeps the fourth position filled.
    const std::optional<qint64> key = self->_cubit->saveOtherSources();
    const QVariantList extra{QVariant::fromValue(choice.server.id().value_or(0)), QVariant::fromValue(choice.item),
                             choice.source.id, key ? QVariant::fromValue(*key) : QVariant()};
    self->_router->replaceRoute(QStringLiteral("/playbackInfo"), extra);
}

void PlaybackInfoScreenModel::playItem(const QVariant &item, int playerType, const QVariant &startTicks)
{
    if (!item.canConvert<Item>())
        return;
    // Stays empty for a null or invalid `startTicks`, which makes `playbackData` use the resume
    // point. A chapter at 300,000,000 ticks gives 30,000,000 µs, 30 seconds.
    std::optional<std::chrono::microseconds> start;
    if (startTicks.isValid() && !startTicks.isNull())
        start = std::chrono::microseconds(startTicks.toLongLong() / 10);
    QCoro::Task<void> playing = play(item.value<Item>(), playerType, start);
    Q_UNUSED(playing);
}

void PlaybackInfoScreenModel::changeEpisodeTo(const QVariant &episode)
{
    if (episode.canConvert<Item>())
        changeEpisode(episode.value<Item>());
}

QList<OtherSourceRow> PlaybackInfoScreenModel::otherSourceRowList() const
{
    if (!_cubit->getSuccessItem())
        return {};
    // The instance can be null; the preferred version is then an empty string.
    const AppConfigCubit *settings = AppConfigCubit::instance();
    return OtherSourceDialog::rows(_cubit->getOtherSourceResult().sources, OtherSourceFilters::current(),
                                   settings ? settings->state().preferredVersion : QString(),
                                   _selector->mediaSource ? std::optional<QString>(_selector->mediaSource->id)
                                                          : std::nullopt,
                                   _server.id());
}

QList<OtherSourceEntry> PlaybackInfoScreenModel::otherSourceRows() const
{
    QList<OtherSourceEntry> result;
    const AppConfigCubit *settings = AppConfigCubit::instance();
    const bool hideLastWatched = settings && settings->state().hideLastWatchedDate;
    const S &s = S::current();
    // Walks `otherSourceRowList()` without skipping or reordering, so an index in this result is
    // also an index in that list. `chooseOtherSource` depends on it.
    for (const OtherSourceRow &row : otherSourceRowList()) {
        const SourceWrapper &c = row.candidate;
        const EmbyServer &server = c.server;
        QStringList tags{c.bitrate(), c.size()};
        if (c.is8K())
            tags << QStringLiteral("8K");
        else if (c.is4K())
            tags << QStringLiteral("4K");
        else if (c.is1080P())
            tags << QStringLiteral("1080P");
        // The range tags below are exclusive, like the resolution tags above: a 4K Dolby Vision
        // copy that also counts as HDR gets "4K" and "DolbyVision", not "HDR".
        if (c.isHighFrameRate())
            tags << QString::number(c.frameRate()) + QStringLiteral("Hz");
        if (c.isDolbyVision())
            tags << QStringLiteral("DolbyVision");
        else if (c.isHDR())
            tags << QStringLiteral("HDR");
        if (row.highestBitrate)
            tags << s.highestBitrate();
        if (row.preferredVersion)
            tags << s.preferredVersion();
        // An empty bit rate or size text would otherwise show as a blank tag.
        tags.removeAll(QString());
        // A missing and an empty display name are treated alike: both fall back to the server
        // name.
        const QString displayName = server.displayName().value_or(QString());
        const std::optional<QString> &avatarTag = server.avatarTag();
        result << OtherSourceEntry{
            .serverName = displayName.isEmpty() ? server.serverName() : displayName,
            .serverRemark = server.remark(),
            .lastWatched = hideLastWatched ? QString() : server.getLastWatchedDateString(s).value_or(QString()),
            .iconSource = imageSource(server.iconUrl()),
            .avatarSource = avatarTag && !avatarTag->isEmpty() ? imageSource(EmbyUrls::getAvatarUrl(server, avatarTag))
                                                               : QString(),
            .isJellyfin = server.isJellyfin(),
            .sourceName = c.source.name,
            .tags = tags,
            .episodeCount = c.episodeCount ? s.otherSourceEpisodeCount(int(*c.episodeCount)) : QString(),
            .highestBitrate = row.highestBitrate,
            .preferredVersion = row.preferredVersion,
            .current = row.current};
    }
    return result;
}

int PlaybackInfoScreenModel::otherSourcesLoading() const
{
    return int(_cubit->getOtherSourceResult().loadingCount);
}

void PlaybackInfoScreenModel::chooseOtherSource(int row)
{
    // Built anew rather than kept from the dialog, so the row is checked against the present list.
    // The candidate is passed by value, which lets the coroutine outlive `rows`.
    const QList<OtherSourceRow> rows = otherSourceRowList();
    if (row < 0 || row >= rows.size())
        return;
    QCoro::Task<void> applying = applyOtherSource(rows.at(row).candidate);
    Q_UNUSED(applying);
}
