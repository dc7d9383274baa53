#include "pages/home/home_cubit.h"
#include "common/state/holder_guard.h"

#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

#include <algorithm>
#include <atomic>
#include <limits>
#include <vector>

#include "common/global/app_config_cubit.h"
#include "common/network/error_toast.h"
#include "common/network/repository.h"
#include "common/network/request_cancel.h"
#include "common/state/bounded_runs.h"
#include "common/state/item_cubit.h"

namespace {

constexpr int kRecommendShown = 10;
constexpr int kResumeLimit = 50;

// The first failure (in time) of the loads of one pass.
struct FirstFailure
{
    std::exception_ptr error;
};

// Runs a load to its end; a failure is kept when it is the first of its pass, and never thrown.
QCoro::Task<void> settle(QCoro::Task<void> load, std::shared_ptr<FirstFailure> first)
{
    try {
        co_await std::move(load);
    } catch (...) {
        // A request its hidden page set aside is asked again when the page is shown: no failure.
        if (first && !first->error && !RequestCancel::isSetAside(std::current_exception()))
            first->error = std::current_exception();
    }
}

// A load nobody waits for: its failure is dropped.
QCoro::Task<void> detached(QCoro::Task<void> load)
{
    auto settling = settle(std::move(load), nullptr);
    co_await std::move(settling);
}

// From this many libraries on, the list is built and sorted on a worker thread.
constexpr qsizetype kBackgroundViews = 1000;
// Row loads of one pass running at the same time.
constexpr qsizetype kParallelRows = 16;
// Libraries whose rows one library list loads, the first in display order. A user has tens of
// libraries; a server listing thousands would otherwise have one answer fan out into thousands of
// requests (and as many rows to publish) that nobody scrolls down to.
constexpr qsizetype kLoadedRows = 100;

std::atomic<int> g_backgroundSorts{0};

bool equalsIgnoringCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}   // namespace

HomeCubit::HomeCubit(EmbyServer server, HomeState initial, QObject *parent)
    : Cubit<HomeState>(std::move(initial), parent), _server(std::move(server))
{
}

qint64 HomeCubit::_serverId() const
{
    return _server.id().value_or(std::numeric_limits<qint64>::min());
}

QString HomeCubit::_filterText() const
{
    if (_ratingFilter)
        return _ratingFilter();
    if (AppConfigCubit *config = AppConfigCubit::instance())
        return config->state().officialRatingFilter;
    return {};
}

// ---- filters and order

QList<Item> HomeCubit::filterRecommend(const QList<Item> &items, const QString &filterText)
{
    QStringList lines = filterText.trimmed().split(QLatin1Char('\n'));
    // An empty filter (or an empty line between two entries) names nothing.
    lines.removeAll(QString());
    QList<Item> kept;
    for (const Item &item : items) {
        bool dropped = false;
        for (const QString &line : std::as_const(lines)) {
            if (item.officialRating && !item.officialRating->isEmpty() && equalsIgnoringCase(line, *item.officialRating)) {
                dropped = true;
                break;
            }
            if (item.genres && !item.genres->isEmpty()
                && std::any_of(item.genres->cbegin(), item.genres->cend(),
                               [&](const QString &genre) { return equalsIgnoringCase(line, genre); })) {
                dropped = true;
                break;
            }
        }
        if (dropped)
            continue;
        kept.append(item);
        if (kept.size() == kRecommendShown)
            break;
    }
    return kept;
}

QList<UserView> HomeCubit::sortViews(QList<UserView> views, const QStringList &order, const QStringList &serverOrder)
{
    if (order.isEmpty() && serverOrder.isEmpty())
        return views;
    // Positions looked up once per id (the first occurrence counts), not searched per comparison:
    // a server may list many thousands of libraries.
    const auto positions = [](const QStringList &ids) {
        QHash<QString, qsizetype> at;
        at.reserve(ids.size());
        for (qsizetype i = 0; i < ids.size(); ++i) {
            if (!at.contains(ids.at(i)))
                at.insert(ids.at(i), i);
        }
        return at;
    };
    const QHash<QString, qsizetype> listed = positions(order);
    const QHash<QString, qsizetype> received = positions(serverOrder);
    constexpr qsizetype unlisted = std::numeric_limits<qsizetype>::max();
    using Rank = std::pair<qsizetype, qsizetype>;
    std::vector<std::pair<Rank, qsizetype>> ranked;
    ranked.reserve(size_t(views.size()));
    for (qsizetype i = 0; i < views.size(); ++i) {
        const QString &id = views.at(i).view.id;
        const auto inOrder = listed.constFind(id);
        if (inOrder != listed.constEnd()) {
            ranked.push_back({{*inOrder, 0}, i});
        } else {
            const auto inServer = received.constFind(id);
            ranked.push_back({{unlisted, inServer != received.constEnd() ? *inServer : unlisted}, i});
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<UserView> sorted;
    sorted.reserve(views.size());
    for (const auto &entry : ranked)
        sorted.append(std::move(views[entry.second]));
    return sorted;
}

HomeCubit::ViewList HomeCubit::buildViews(const QList<Item> &libraries, const QList<UserView> &held,
                                          const QStringList &hidden, const QStringList &order)
{
    QHash<QString, QList<Item>> latest;
    latest.reserve(held.size());
    for (const UserView &view : held) {
        if (!latest.contains(view.view.id))
            latest.insert(view.view.id, view.latestItems);
    }
    const QSet<QString> hiddenIds(hidden.cbegin(), hidden.cend());
    ViewList out;
    out.serverOrder.reserve(libraries.size());
    out.views.reserve(libraries.size());
    for (const Item &library : libraries) {
        out.serverOrder << library.id;
        // The row keeps its items while it reloads.
        out.views.append(UserView{library, latest.value(library.id), hiddenIds.contains(library.id)});
    }
    out.views = sortViews(std::move(out.views), order, out.serverOrder);
    return out;
}

int HomeCubit::backgroundSorts()
{
    return g_backgroundSorts.load();
}

// ---- passes

QCoro::Task<void> HomeCubit::getDataFromCache()
{
    const ObjectGuard self(this);
    auto recommend = detached(_getRecommend(CacheMode::cacheOnlyAndIgnoreExpireTime));
    auto resume = detached(_getResume(CacheMode::cacheOnly));
    auto views = detached(_getViews(CacheMode::cacheOnly));
    auto nextUp = detached(_getNextUp(CacheMode::cacheOnly));
    co_await std::move(recommend);
    co_await std::move(resume);
    co_await std::move(views);
    co_await std::move(nextUp);
}

QCoro::Task<void> HomeCubit::getData()
{
    std::shared_ptr<SharedCompletion> completion = _pending;
    if (!completion || completion->isFinished()) {
        completion = std::make_shared<SharedCompletion>();
        _pending = completion;
        // Runs on its own; every caller waits for the completion only.
        _runPass(completion);
    }
    if (!completion->isFinished())
        co_await qCoro(completion.get(), &SharedCompletion::finished);
}

QCoro::Task<void> HomeCubit::_runPass(std::shared_ptr<SharedCompletion> completion)
{
    const ObjectGuard self(this);
    auto first = std::make_shared<FirstFailure>();
    auto recommend = settle(_getRecommend(CacheMode::cacheFirst), first);
    auto resume = settle(_getResume(CacheMode::networkOnlyAndUpdate), first);
    auto views = settle(_getViews(CacheMode::networkOnlyAndUpdate), first);
    auto nextUp = settle(_getNextUp(CacheMode::networkOnlyAndUpdate), first);
    co_await std::move(recommend);
    co_await std::move(resume);
    co_await std::move(views);
    co_await std::move(nextUp);
    if (self && !isClosed() && first->error) {
        if (_report)
            _report(first->error);
        else
            ErrorExtension::toast(first->error);
    }
    completion->finish();
}

QCoro::Task<void> HomeCubit::refreshData()
{
    auto resume = detached(_getResume(CacheMode::networkOnlyAndUpdate));
    auto nextUp = detached(_getNextUp(CacheMode::networkOnlyAndUpdate));
    co_await std::move(resume);
    co_await std::move(nextUp);
}

void HomeCubit::updateLibrary(EmbyServer server)
{
    _server = std::move(server);
    // The libraries held follow the new order and hidden list at once: the cache read below finds
    // nothing while the response cache is off or its entry has expired.
    const QStringList hidden = _server.hideLibraryList();
    QList<UserView> views = state().views;
    for (UserView &view : views)
        view.isHidden = hidden.contains(view.view.id);
    emitState(state().copyWith(std::nullopt, std::nullopt,
                               sortViews(views, _server.libraryOrderIndexList(), _serverOrder)));
    detached(_getViews(CacheMode::cacheOnly));
}

// ---- the four loads

QCoro::Task<void> HomeCubit::_getRecommend(CacheMode mode)
{
    const ObjectGuard self(this);
    auto request = requests()->own([&] { return Repository::getRecommend(_server, mode); });
    const ItemList list = co_await std::move(request);
    if (!self || isClosed())
        co_return;
    emitState(state().copyWith(filterRecommend(list.items, _filterText())));
}

QCoro::Task<void> HomeCubit::_getResume(CacheMode mode)
{
    const ObjectGuard self(this);
    auto request = requests()->own([&] { return Repository::getResume(_server, mode, kResumeLimit, 0); });
    const ItemList list = co_await std::move(request);
    if (!self || isClosed())
        co_return;
    emitState(state().copyWith(std::nullopt, list.items));
}

QCoro::Task<void> HomeCubit::_getNextUp(CacheMode mode)
{
    if (!_server.isJellyfin()) {
        emitState(state().copyWith(std::nullopt, std::nullopt, std::nullopt, QList<Item>()));
        co_return;
    }
    const ObjectGuard self(this);
    auto request = requests()->own([&] { return Repository::getNextUp(_server, mode, false, std::nullopt, 0); });
    const ItemList list = co_await std::move(request);
    if (!self || isClosed())
        co_return;
    emitState(state().copyWith(std::nullopt, std::nullopt, std::nullopt, list.items));
}

QCoro::Task<void> HomeCubit::_getViews(CacheMode mode)
{
    const ObjectGuard self(this);
    auto request = requests()->own([&] { return Repository::getViews(_server, mode); });
    const ItemList list = co_await std::move(request);
    if (!self || isClosed())
        co_return;

    // Order and hidden lists as they are now, not as they were when the request left. A long list
    // (a server may answer with any number of libraries) is built and sorted off the UI thread.
    const QStringList hidden = _server.hideLibraryList();
    const QStringList order = _server.libraryOrderIndexList();
    ViewList built;
    if (list.items.size() >= kBackgroundViews) {
        ++g_backgroundSorts;
        QFuture<ViewList> building = QtConcurrent::run(&HomeCubit::buildViews, list.items, state().views, hidden, order);
        built = co_await building;
        if (!self || isClosed())
            co_return;
    } else {
        built = buildViews(list.items, state().views, hidden, order);
    }
    _serverOrder = std::move(built.serverOrder);
    const QList<UserView> views = std::move(built.views);
    emitState(state().copyWith(std::nullopt, std::nullopt, views));

    // The rows of the first kLoadedRows libraries in display order, hidden ones included, in
    // parallel (at most kParallelRows requests at a time; none once the loader has closed); the
    // first failure fails the whole load once every row has ended. The libraries after them keep
    // the rows they had.
    QList<Item> libraries;
    for (const UserView &view : views) {
        if (libraries.size() == kLoadedRows)
            break;
        libraries.append(view.view);
    }
    auto first = std::make_shared<FirstFailure>();
    auto rows = runAtMost(
        kParallelRows, std::move(libraries),
        [this, mode, first](const Item &library) { return settle(_getRow(mode, library), first); },
        [this, self] { return self && !isClosed(); });
    co_await std::move(rows);
    if (self && !isClosed())
        _flushRows();
    if (first->error)
        std::rethrow_exception(first->error);
}

QCoro::Task<void> HomeCubit::_getRow(CacheMode mode, Item library)
{
    const QString kind = library.collectionType.value_or(QString());
    if (kind == QLatin1String("boxsets") || kind == QLatin1String("playlists")) {
        _publishRow(library.id, {});
        co_return;
    }
    const ObjectGuard self(this);
    QList<Item> items;
    if (kind == QLatin1String("livetv")) {
        auto request = requests()->own([&] { return Repository::getChannel(_server, mode); });
        const ItemList channels = co_await std::move(request);
        items = channels.items;
    } else {
        auto request = requests()->own([&] { return Repository::getLatest(_server, mode, library.id); });
        items = co_await std::move(request);
    }
    if (!self || isClosed())
        co_return;
    _publishRow(library.id, items);
}

void HomeCubit::_publishRow(const QString &libraryId, const QList<Item> &items)
{
    // Rows that end in the same turn of the event loop are published together: each publication
    // copies the whole list of libraries, and a server may list thousands.
    _pendingRows.insert(libraryId, items);
    if (_flushScheduled)
        return;
    _flushScheduled = true;
    QMetaObject::invokeMethod(this, &HomeCubit::_flushRows, Qt::QueuedConnection);
}

void HomeCubit::_flushRows()
{
    _flushScheduled = false;
    if (_pendingRows.isEmpty() || isClosed())
        return;
    const QHash<QString, QList<Item>> pending = std::exchange(_pendingRows, {});
    QList<UserView> views = state().views;
    bool found = false;
    for (UserView &view : views) {
        const auto it = pending.constFind(view.view.id);
        if (it != pending.constEnd()) {
            view = view.copyWith(*it);
            found = true;
        }
    }
    if (found)
        emitState(state().copyWith(std::nullopt, std::nullopt, views));
}

// ---- item changes

void HomeCubit::updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData)
{
    if (serverId != _serverId())
        return;
    auto patch = [&](QList<Item> &items) {
        for (Item &item : items) {
            if (item.id == itemId)
                item = item.copyWith(std::nullopt, userData);
        }
    };
    QList<Item> resume = state().resume;
    patch(resume);
    QList<UserView> views = state().views;
    for (UserView &view : views) {
        QList<Item> latest = view.latestItems;
        patch(latest);
        view = view.copyWith(latest);
    }
    emitState(state().copyWith(std::nullopt, resume, views));
    // A played item leaves continue watching: the server says which remain.
    const bool anyPlayed = std::any_of(resume.cbegin(), resume.cend(), [](const Item &item) {
        return item.userData && item.userData->played;
    });
    if (anyPlayed)
        detached(_getResume(CacheMode::networkOnlyAndUpdate));
}

void HomeCubit::removeResumeItem(qint64 serverId, const Item &item)
{
    if (serverId != _serverId())
        return;
    QList<Item> resume = state().resume;
    resume.removeIf([&](const Item &held) { return held.id == item.id; });
    emitState(state().copyWith(std::nullopt, resume));
}

void HomeCubit::applyItemEffect(const Effect &effect)
{
    if (const auto *played = effect.as<UpdateItemPlayedEffect>())
        updateItemIfNeed(played->serverId, played->itemId, played->userData);
    else if (const auto *favorite = effect.as<UpdateItemFavoriteEffect>())
        updateItemIfNeed(favorite->serverId, favorite->itemId, favorite->userData);
    else if (const auto *removed = effect.as<DeleteResumeItemEffect>())
        removeResumeItem(removed->serverId, removed->item);
}
