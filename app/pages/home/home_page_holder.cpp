/*
 * Turns the home state of one server into page rows, carousel data and loading or failure flags,
 * and decides when that state is loaded again. The HomeCubit made in createCubit holds the data,
 * and the cache pass must end before a network pass may start here. Changes travel through
 * rowsChanged, whose slot _syncModels fills the row and carousel models and then announces the
 * flags that depend on them. The load and item-change methods use the cubit without a check, so
 * they need createCubit to have run. Overlapping network passes are counted, so loading ends with
 * the last of them.
 */
#include "pages/home/home_page_holder.h"
#include "common/state/holder_guard.h"

#include <QUrl>
#include <QVariantMap>

#include <cmath>

#include "common/cache/image_cache_manager.h"
#include "common/cache/image_provider.h"
#include "common/global/app_config_cubit.h"
#include "common/network/emby_urls.h"
#include "common/network/error_toast.h"
#include "common/network/server_directory.h"
#include "common/router/app_router.h"
#include "common/state/emby_server_cubit.h"
#include "common/state/item_cubit.h"
#include "common/state/item_list_model.h"
#include "models/local/image_type.h"
#include "pages/home/home_recommend.h"
#include "pages/home/home_row_model.h"
#include "models/extension_items.h"

namespace {

// Tile widths before the user's cover scale: at scale 1.5 a landscape tile becomes 216 * 1.5 = 324
// wide. The aspect ratios are width over height and are not scaled.
constexpr double kEpisodeTileWidth = 216;
constexpr double kLibraryTileWidth = 200;
constexpr double kPortraitTileWidth = 144;
constexpr double kLandscapeTileWidth = 216;
constexpr double kWide = 16.0 / 9.0;
constexpr double kPortrait = 2.0 / 3.0;
constexpr int kHomeScrollToTopMs = 300;

// Gives a caller that must return a task one that ends without loading, for a load that is
// skipped.
QCoro::Task<void> nothing()
{
    co_return;
}

// Continue watching and next up share one look; only the resume row offers removal, since next up
// items are not held in the resume list that a removal edits.
HomeRow episodeRow(HomeRow::Kind kind, double coverScale)
{
    HomeRow row;
    row.kind = kind;
    row.tileWidth = kEpisodeTileWidth * coverScale;
    row.aspectRatio = kWide;
    row.thumbFirst = true;
    row.showRemoveFromResume = kind == HomeRow::Kind::resume;
    return row;
}

}   // namespace

// Rebuilds the whole row list from the state, without side effects. hideResume drops next up as
// well as continue watching, and a list with no items gives no row.
QList<HomeRow> homeRows(const HomeState &state, bool hideHomeRecommend, bool hideResume, double coverScale)
{
    QList<HomeRow> episodes;
    if (!hideResume && !state.resume.isEmpty())
        episodes << episodeRow(HomeRow::Kind::resume, coverScale);
    if (!hideResume && !state.nextUp.isEmpty())
        episodes << episodeRow(HomeRow::Kind::nextUp, coverScale);

    // At most one row stands for all libraries together, and it is left out when every library is
    // hidden.
    QList<HomeRow> libraries;
    const bool anyShown = std::any_of(state.views.cbegin(), state.views.cend(),
                                      [](const UserView &view) { return !view.isHidden; });
    if (anyShown) {
        HomeRow row;
        row.kind = HomeRow::Kind::library;
        row.tileWidth = kLibraryTileWidth * coverScale;
        row.aspectRatio = kWide;
        libraries << row;
    }

    // The episode rows lead while the recommendations are enabled; with them hidden the library
    // row moves to the top. This depends on the setting alone, not on whether recommendations have
    // arrived, so the order does not jump when they do. The latest rows come last either way.
    QList<HomeRow> rows = hideHomeRecommend ? libraries + episodes : episodes + libraries;
    for (int i = 0; i < state.views.size(); ++i) {
        const UserView &view = state.views.at(i);
        if (view.isHidden || view.latestItems.isEmpty())
            continue;
        const bool portrait = isVerticalImage(view.latestItems);
        HomeRow row;
        row.kind = HomeRow::Kind::latest;
        row.libraryId = view.view.id;
        // The index counts hidden and empty libraries too: with views A (hidden) and B, the row of
        // B gets 1, not 0. It is valid only for the state the rows were built from, which is why
        // _syncModels hands both to the model together.
        row.viewIndex = i;
        row.tileWidth = (portrait ? kPortraitTileWidth : kLandscapeTileWidth) * coverScale;
        row.aspectRatio = portrait ? kPortrait : kWide;
        row.yearLine = true;
        row.titleRoute = QStringLiteral("/view");
        rows << row;
    }
    return rows;
}

bool homeShowsHeader(const HomeState &state, bool hideHomeRecommend)
{
    return !hideHomeRecommend && !state.recommend.isEmpty();
}

// The first call passes whatever it is given; later ones pass only when this server's order or
// hidden list differs from the call before. A server that is not listed counts as no lists, which
// differs from two empty lists, so leaving the list and coming back are both changes.
bool HomeServerListFilter::passes(const std::optional<QList<EmbyServer>> &servers)
{
    std::optional<Lists> lists;
    if (servers) {
        for (const EmbyServer &server : *servers) {
            if (server.id() == _serverId) {
                lists = Lists{server.libraryOrderIndexList(), server.hideLibraryList()};
                break;
            }
        }
    }
    const bool first = !_seen;
    const bool changed = lists != _previous;
    _seen = true;
    _previous = lists;
    return first || changed;
}

// ---- holder

HomePageHolder::HomePageHolder(QObject *parent)
    : PageHolder({.returnPath = QStringLiteral("/")}, parent)
{
    _rowModel = new HomeRowListModel(this);
    _recommendModel = new ItemListModel(this);
    // The carousel's pictures at its own size, through the image cache; facts as its text block
    // shows them.
    _recommendModel->addRole("backdropSource", [this](const Item &item) -> QVariant {
        // Before the carousel has a size there is nothing to ask a picture for, so the source
        // stays empty. setRecommendSize refreshes the roles once the size is known.
        if (!_cubit || _recommendSize.isEmpty())
            return QString();
        return imageSource(EmbyUrls::getImageUrl(_cubit->server(), item, {ImageType::backdrop},
                                                 std::floor(_recommendSize.width()),
                                                 std::floor(_recommendSize.height())));
    });
    _recommendModel->addRole("logoSource", [this](const Item &item) -> QVariant {
        if (!_cubit || _recommendSize.isEmpty())
            return QString();
        // The logo may take half the carousel's width and a quarter of its height: 1200 by 600
        // gives 600 by 150.
        return imageSource(EmbyUrls::getLogoImageUrl(_cubit->server(), item, _recommendSize.width() / 2,
                                                     _recommendSize.height() / 4));
    });
    _recommendModel->addRole("ratingText", [](const Item &item) -> QVariant {
        return item.communityRating ? QString::number(*item.communityRating, 'f', 1) : QString();
    });
    _recommendModel->addRole("genresText", [](const Item &item) -> QVariant {
        return item.genres ? QStringList(item.genres->mid(0, 3)).join(QLatin1Char('/')) : QString();
    });
    _recommendModel->addRole("overviewText", [](const Item &item) -> QVariant {
        return item.overview.value_or(QString()).trimmed();
    });
    // Connected before _followSettings, which emits rowsChanged straight away. Until a cubit
    // exists the slot returns at once, so that early signal does no harm.
    connect(this, &HomePageHolder::rowsChanged, this, &HomePageHolder::_syncModels);
    _followSettings();
}

bool HomePageHolder::openServer(qint64 serverId)
{
    // A holder that is already open keeps its server: the id passed is then ignored and the result
    // is true.
    return isOpen() || open(serverId, QVariant(), AppRouter::instance());
}

bool HomePageHolder::acceptsArgument(const QVariant &argument) const
{
    return !argument.isValid();
}

CubitBase *HomePageHolder::createCubit(const EmbyServer &server, const QVariant &)
{
    // Setting a reporter replaces the cubit's own toast, so the toast has to be raised in the
    // reporter. The cubit calls it before it completes the pass, so _passFailed is already set
    // when _networkPass resumes and announces the end.
    _cubit = new HomeCubit(server, HomeState{}, this);
    // The failure is toasted as always; the page also tells that it has nothing to show for it.
    _cubit->setErrorReporter([this](std::exception_ptr error) {
        _passFailed = true;
        ErrorExtension::toast(error);
    });
    _listFilter.emplace(server.id().value_or(-1));
    return _cubit;
}

void HomePageHolder::opened()
{
    EmbyServerCubit *servers = &EmbyServerCubit::instance();
    connect(servers, &CubitBase::stateChanged, this, [this, servers] {
        if (!isOpen())
            return;
        // Sign-in comes first because onServerListChanged leaves the libraries alone while
        // _signInNeeded is set; with the order swapped, the change that restores the login would
        // be judged by the old flag.
        _updateSignInNeeded();
        onServerListChanged(servers->state().servers);
    });
    _signInNeeded = _currentServer().tokenUnreadable();
    if (_signInNeeded)
        emit signInNeededChanged();
    followRefreshRequests();
    // Fills the models from the new cubit; earlier emissions found none.
    emit rowsChanged();
}

QCoro::Task<void> HomePageHolder::loadFromCache()
{
    return _cubit->getDataFromCache();
}

QCoro::Task<void> HomePageHolder::loadFromNetwork()
{
    // The network pass only after the cache pass, so the cached lists are painted first; a retry
    // before then is the pass already queued behind it.
    if (!cacheRead() || _signInNeeded)
        return nothing();
    // A changed address, routing or login is used from now on.
    _cubit->setServer(_currentServer());
    return _networkPass();
}

QCoro::Task<void> HomePageHolder::refresh()
{
    if (_signInNeeded)
        return nothing();
    return _cubit->refreshData();
}

void HomePageHolder::_updateSignInNeeded()
{
    const bool needed = _currentServer().tokenUnreadable();
    // Only a real change goes on, so a stream of unrelated server list changes does not start a
    // pass each time.
    if (needed == _signInNeeded)
        return;
    _signInNeeded = needed;
    emit signInNeededChanged();
    // Signed in again: the page loads with the new login (before the cache pass has ended, the
    // network pass is already queued behind it).
    if (!needed && cacheRead()) {
        _cubit->setServer(_currentServer());
        _networkPass();
    }
}

LoadStatus::Status HomePageHolder::cubitStatus() const
{
    // The page tells its loading and failure through isLoading and hasFailed instead, which also
    // weigh whether there is something to show.
    return LoadStatus::Success;
}

void HomePageHolder::updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData)
{
    _cubit->updateItemIfNeed(serverId, itemId, userData);
}

void HomePageHolder::applyItemEffect(const Effect &effect)
{
    _cubit->applyItemEffect(effect);
}

std::optional<Item> HomePageHolder::showState()
{
    emit rowsChanged();
    return std::nullopt;
}

QCoro::Task<void> HomePageHolder::_networkPass()
{
    HomeCubit *cubit = _cubit;
    const ObjectGuard self(this);
    // Only the first of several overlapping passes clears the old failure. Two overlapping calls
    // take the counter 1, 2, 1, 0, although getData lets the second share the first one's
    // requests.
    if (_passesRunning == 0)
        _passFailed = false;
    ++_passesRunning;
    emit passesChanged();
    auto pass = cubit->getData();
    co_await std::move(pass);
    // The holder may be destroyed while the pass runs, so no member is touched before this check.
    // Load failures go to the reporter and are not thrown by getData, so they do not skip the
    // decrement below.
    if (!self)
        co_return;
    --_passesRunning;
    emit passesChanged();
}

bool HomePageHolder::_isEmpty() const
{
    // Reads the row model and not the state, so the answer is current only after _syncModels has
    // updated that model.
    return !showHeader() && _rowModel->rowCount() == 0;
}

bool HomePageHolder::isLoading() const
{
    // A page with something to show is never loading, even during a refresh. An empty one is
    // loading until the cache has been read and the last network pass has ended.
    return _cubit && _isEmpty() && (!cacheRead() || _passesRunning > 0);
}

bool HomePageHolder::hasFailed() const
{
    // Cannot be true together with isLoading, as it needs the cache read and no pass running. A
    // failed pass over cached rows leaves those rows on screen and gives false.
    return _cubit && _isEmpty() && cacheRead() && _passesRunning == 0 && _passFailed;
}

void HomePageHolder::_syncModels()
{
    if (!_cubit)
        return;
    const HomeState &state = _cubit->state();
    _rowModel->update(rows(), state);
    _recommendModel->setItems(state.recommend);
    _preloadRecommend();
    // Sent last, since loading and failure depend on the rows and header just updated, even when
    // no pass has started or ended.
    emit passesChanged();
}

void HomePageHolder::setRecommendSize(double width, double height)
{
    const QSizeF size(width, height);
    if (size == _recommendSize)
        return;
    _recommendSize = size;
    _recommendModel->updateRoles();
    _preloadRecommend();
}

void HomePageHolder::_preloadRecommend()
{
    // Once per list and size, and only while the carousel is shown.
    if (!_cubit || !showHeader() || _recommendSize.isEmpty())
        return;
    const QList<Item> &items = _cubit->state().recommend;
    if (items == _preloaded && _recommendSize == _preloadedSize)
        return;
    if (!ImageCacheManager::hasInstance())
        return;
    // A page whose server has just left the list may still be resized while it goes: nothing to
    // preload, and nothing may throw through the view that asked.
    QStringList urls;
    try {
        urls = home_recommend::preloadUrls(_cubit->server(), items, _recommendSize.width(), _recommendSize.height());
    } catch (const ServerLookupError &) {
        return;
    }
    // Remembered only once the addresses exist: after a failed lookup, or without an image cache,
    // the next call tries again.
    _preloaded = items;
    _preloadedSize = _recommendSize;
    ImageCacheManager::instance().preload(urls);
}

AppRouter *HomePageHolder::_routerOrDefault() const
{
    AppRouter *own = router();
    return own ? own : AppRouter::instance();
}

bool HomePageHolder::openRecommend(qint64 page)
{
    if (!_cubit || !_cubit->server().id())
        return false;
    const QList<Item> &items = _cubit->state().recommend;
    if (items.isEmpty())
        return false;
    // The empty list was turned away above, so there is an item to map the page to.
    // recommendNameAt maps the same way, so the name it gives belongs to the item opened here.
    const Item &item = items.at(home_recommend::itemIndex(page, int(items.size())));
    const std::optional<QString> route = home_recommend::routeFor(item);
    if (!route)
        return false;
    try {
        _routerOrDefault()->pushItem(*route, *_cubit->server().id(), item);
    } catch (const RouteError &error) {
        qWarning("home: %s cannot be opened: %s", qPrintable(*route), error.what());
        return false;
    }
    return true;
}

QString HomePageHolder::recommendNameAt(qint64 page) const
{
    if (!_cubit || _cubit->state().recommend.isEmpty())
        return {};
    const QList<Item> &items = _cubit->state().recommend;
    return items.at(home_recommend::itemIndex(page, int(items.size()))).name;
}

bool HomePageHolder::openLibrary(const QString &libraryId)
{
    if (!_cubit || !_cubit->server().id())
        return false;
    // Hidden libraries are searched too, so an id is enough to open one.
    for (const UserView &view : _cubit->state().views) {
        if (view.view.id != libraryId)
            continue;
        try {
            _routerOrDefault()->pushItem(QStringLiteral("/view"), *_cubit->server().id(), view.view);
        } catch (const RouteError &error) {
            qWarning("home: the library cannot be opened: %s", error.what());
            return false;
        }
        return true;
    }
    return false;
}

void HomePageHolder::_followSettings()
{
    AppConfigCubit *config = AppConfigCubit::instance();
    if (!config)
        return;
    auto read = [this, config] {
        // The connection stays after setSettings has fixed the values, so later settings changes
        // must be ignored here or they would overwrite them.
        if (_settingsFixed)
            return;
        const AppConfig &settings = config->state();
        _hideHomeRecommend = settings.hideHomeRecommend;
        _hideResume = settings.hideResume;
        _coverScale = settings.coverScale;
        emit rowsChanged();
    };
    connect(config, &CubitBase::stateChanged, this, read);
    read();
}

void HomePageHolder::setSettings(bool hideHomeRecommend, bool hideResume, double coverScale)
{
    _settingsFixed = true;
    _hideHomeRecommend = hideHomeRecommend;
    _hideResume = hideResume;
    _coverScale = coverScale;
    emit rowsChanged();
}

QList<HomeRow> HomePageHolder::rows() const
{
    return _cubit ? homeRows(_cubit->state(), _hideHomeRecommend, _hideResume, _coverScale) : QList<HomeRow>();
}

bool HomePageHolder::showHeader() const
{
    return _cubit && homeShowsHeader(_cubit->state(), _hideHomeRecommend);
}

void HomePageHolder::setShown(bool shown)
{
    if (_shown == shown)
        return;
    _shown = shown;
    emit shownChanged();
}

EmbyServer HomePageHolder::_currentServer() const
{
    const EmbyServer held = _cubit ? _cubit->server() : EmbyServer();
    const EmbyServerState &listed = EmbyServerCubit::instance().state();
    if (listed.servers) {
        // The listed record wins over the one the cubit holds, as it carries later changes of
        // address or login. A server no longer listed falls back to the held record.
        for (const EmbyServer &server : *listed.servers) {
            if (server.id() == held.id())
                return server;
        }
    }
    return held;
}

void HomePageHolder::onServerListChanged(const std::optional<QList<EmbyServer>> &servers)
{
    // The filter is asked before the sign-in flag, so it notes the new lists even when the update
    // is skipped. Nothing is lost: the pass after signing in takes the current record with its
    // order and hidden list.
    if (!_cubit || !_listFilter || !_listFilter->passes(servers) || _signInNeeded)
        return;
    EmbyServer current = _cubit->server();
    if (servers) {
        for (const EmbyServer &server : *servers) {
            if (server.id() == current.id()) {
                current = server;
                break;
            }
        }
    }
    // Sorts and flags the held libraries anew and reads the cache, without a network request.
    _cubit->updateLibrary(current);
}

bool HomePageHolder::onRefresh(const std::optional<QString> &path)
{
    if (!isOpen() || !_shown)
        return false;
    // No path addresses every page; a given path must be this page's own. The result tells whether
    // the request was taken, and it is true even when a missing login prevents loading.
    if (path && *path != QLatin1String("/"))
        return false;
    emit scrollToTopRequested(kHomeScrollToTopMs);
    // A login readable again has started its own pass.
    const bool wasNeeded = _signInNeeded;
    _updateSignInNeeded();
    if (_signInNeeded || wasNeeded)
        return true;
    // A changed address, routing or login is used from now on.
    _cubit->setServer(_currentServer());
    // Before the cache pass has ended the network pass is already queued behind it.
    if (cacheRead())
        _networkPass();
    return true;
}

QString homeRowKindName(HomeRow::Kind kind)
{
    switch (kind) {
    case HomeRow::Kind::resume:
        return QStringLiteral("resume");
    case HomeRow::Kind::nextUp:
        return QStringLiteral("nextUp");
    case HomeRow::Kind::library:
        return QStringLiteral("library");
    case HomeRow::Kind::latest:
        return QStringLiteral("latest");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

QString HomeRow::kindName() const
{
    return homeRowKindName(kind);
}
