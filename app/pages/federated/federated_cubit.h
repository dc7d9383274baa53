#pragma once
// The loaders of the federated page's three tabs: for every server shown there, that server's
// continue watching, favourite movies and series, or libraries, each in an entry of its own.
//
// A load takes the servers of the application's list whose ids it is given (list order), sets
// every entry `loading` while keeping its data, sends the requests in list order, sixteen at a
// time (every server of a usual list at once; a long one, as a restored backup may hold, does not
// put a request per server in flight together), and turns each entry `success` (new data) or
// `failure` (data kept, nothing shown) as its answer arrives. `getData`
// (network) is single-flight; `getDataFromCache` is not. Entries of servers no longer in the load
// disappear. Closing ends the requests under way and those still queued; answers that arrive
// after close change nothing.

#include <QList>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/state/bounded_runs.h"
#include "common/state/shared_completion.h"
#include "common/network/http_types.h"
#include "common/network/request_cancel.h"
#include "common/state/holder_guard.h"
#include "common/state/cubit.h"
#include "models/local/emby_server.h"
#include "models/remote/item_list.h"
#include "models/remote/user_data.h"

enum class FederatedStatus { loading,
                             success,
                             failure };

template <class Data>
struct FederatedResult
{
    qint64 serverId = 0;
    FederatedStatus status = FederatedStatus::loading;
    Data data{};

    // The same server with the status, the data or both replaced.
    FederatedResult copyWith(std::optional<FederatedStatus> newStatus, std::optional<Data> newData = std::nullopt) const
    {
        return FederatedResult{serverId, newStatus ? *newStatus : status, newData ? std::move(*newData) : data};
    }
    bool operator==(const FederatedResult &other) const = default;
};

template <class Data>
struct FederatedState
{
    QList<FederatedResult<Data>> entries;   // in the order of the server list

    const FederatedResult<Data> *entryOf(qint64 serverId) const
    {
        for (const FederatedResult<Data> &entry : entries) {
            if (entry.serverId == serverId)
                return &entry;
        }
        return nullptr;
    }
    bool operator==(const FederatedState &other) const = default;
};

// A server's favourites as the tab shows them: movies, then series, each in the reply's order.
struct FederatedFavoriteLists
{
    QList<Item> movies;
    QList<Item> series;

    bool isEmpty() const { return movies.isEmpty() && series.isEmpty(); }
    bool operator==(const FederatedFavoriteLists &other) const = default;
};

using FederatedResumeResult = FederatedResult<QList<Item>>;
using FederatedFavoriteResult = FederatedResult<FederatedFavoriteLists>;
using FederatedLibraryResult = FederatedResult<QList<Item>>;
using FederatedResumeState = FederatedState<QList<Item>>;
using FederatedFavoriteState = FederatedState<FederatedFavoriteLists>;
using FederatedLibraryState = FederatedState<QList<Item>>;

// Where the loaders find the saved servers (the application's list by default; tests give theirs).
using FederatedServerSource = std::function<std::optional<QList<EmbyServer>>()>;
std::optional<QList<EmbyServer>> federatedApplicationServers();
// The server with this id in the list as it is now; none when it has gone.
std::optional<EmbyServer> federatedServerById(const FederatedServerSource &source, qint64 id);

template <class Data>
class FederatedCubit : public Cubit<FederatedState<Data>>
{
public:
    using Result = FederatedResult<Data>;
    using State = FederatedState<Data>;

    // `requests`: the owner of this loader's requests, when it shares one with the page's other
    // loaders (null: its own). Closing cancels it.
    explicit FederatedCubit(QObject *parent = nullptr, RequestCancel *requests = nullptr)
        : Cubit<State>(State{}, parent),
          _servers(&federatedApplicationServers),
          _requests(requests ? requests : new RequestCancel(this))
    {
    }

    void setServerSource(FederatedServerSource source) { _servers = std::move(source); }

    QCoro::Task<void> getDataFromCache(QList<qint64> serverIds)
    {
        auto load = _load(std::move(serverIds), CacheMode::cacheOnly);
        co_await std::move(load);
    }

    QCoro::Task<void> getData(QList<qint64> serverIds)
    {
        std::shared_ptr<SharedCompletion> completion = _pending;
        if (!completion || completion->isFinished()) {
            completion = std::make_shared<SharedCompletion>();
            _pending = completion;
            _runNetwork(completion, std::move(serverIds));
        }
        if (!completion->isFinished())
            co_await qCoro(completion.get(), &SharedCompletion::finished);
    }

    // Whether a network load runs.
    bool isNetworkLoading() const { return _pending && !_pending->isFinished(); }

protected:
    // The tab's request to one server.
    virtual QCoro::Task<Data> request(EmbyServer server, CacheMode mode) = 0;
    // request(), its HTTP requests owned by this loader: ended when it closes.
    QCoro::Task<Data> ownedRequest(EmbyServer server, CacheMode mode)
    {
        return _requests->own([&] { return request(std::move(server), mode); });
    }

    // The page went: the requests under way (or still queued) are given up.
    void onClose() override { _requests->cancel(); }

    const FederatedServerSource &servers() const { return _servers; }

    // Replaces the entry of `serverId` by `change(entry)`; nothing when there is none.
    void mapEntry(qint64 serverId, const std::function<Result(const Result &)> &change)
    {
        State next = this->state();
        bool found = false;
        for (Result &entry : next.entries) {
            if (entry.serverId == serverId) {
                entry = change(entry);
                found = true;
            }
        }
        if (found)
            this->emitState(next);
    }

private:
    QCoro::Task<void> _runNetwork(std::shared_ptr<SharedCompletion> completion, QList<qint64> serverIds)
    {
        auto load = _load(std::move(serverIds), CacheMode::networkOnlyAndUpdate);
        co_await std::move(load);
        completion->finish();
    }

    QCoro::Task<void> _load(QList<qint64> serverIds, CacheMode mode)
    {
        QList<EmbyServer> chosen;
        if (const std::optional<QList<EmbyServer>> list = _servers ? _servers() : std::nullopt) {
            for (const EmbyServer &server : *list) {
                if (server.id() && serverIds.contains(*server.id()))
                    chosen << server;
            }
        }
        State next;
        for (const EmbyServer &server : std::as_const(chosen)) {
            const Result *held = this->state().entryOf(*server.id());
            next.entries << Result{*server.id(), FederatedStatus::loading, held ? held->data : Data{}};
        }
        this->emitState(next);
        const ObjectGuard self(this);
        auto replies = runAtMost(
            kParallelServers, std::move(chosen), [this, mode](const EmbyServer &server) { return _one(server, mode); },
            [this, self] { return self && !this->isClosed(); });
        co_await std::move(replies);
    }

    QCoro::Task<void> _one(EmbyServer server, CacheMode mode)
    {
        const ObjectGuard self(this);
        const qint64 id = *server.id();
        std::optional<Data> data;
        try {
            auto asked = ownedRequest(std::move(server), mode);
            data = co_await std::move(asked);
        } catch (...) {
            data.reset();
        }
        if (!self || this->isClosed())
            co_return;
        if (data)
            mapEntry(id, [&](const Result &entry) { return entry.copyWith(FederatedStatus::success, *data); });
        else
            mapEntry(id, [](const Result &entry) { return entry.copyWith(FederatedStatus::failure); });
    }

    static constexpr qsizetype kParallelServers = 16;

    FederatedServerSource _servers;
    RequestCancel *_requests;
    std::shared_ptr<SharedCompletion> _pending;
};

class FederatedResumeCubit : public FederatedCubit<QList<Item>>
{
public:
    using FederatedCubit::FederatedCubit;

    // New user data for the item in a `success` entry; a played mark then reloads that server's row.
    void updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData);
    // That server's continue watching again from the network; a failure is dropped.
    QCoro::Task<void> refreshResume(qint64 serverId);
    // Drops the item from a `success` entry.
    void removeResumeItem(qint64 serverId, const Item &item);
    void applyItemEffect(const Effect &effect);

protected:
    QCoro::Task<QList<Item>> request(EmbyServer server, CacheMode mode) override;
};

class FederatedFavoriteCubit : public FederatedCubit<FederatedFavoriteLists>
{
public:
    using FederatedCubit::FederatedCubit;

    // New user data for the item in a `success` entry; items no longer favourite leave.
    void updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData);
    void applyItemEffect(const Effect &effect);

    // A reply split by type: "Movie" first, "Series" second, others dropped; order kept.
    static FederatedFavoriteLists split(const QList<Item> &items);

protected:
    QCoro::Task<FederatedFavoriteLists> request(EmbyServer server, CacheMode mode) override;
};

class FederatedLibraryCubit : public FederatedCubit<QList<Item>>
{
public:
    using FederatedCubit::FederatedCubit;

    // The views a section shows: without those the server record hides, those named in its order
    // list first (in that order), the others after them in the reply's order.
    static QList<Item> shownViews(const QList<Item> &views, const QStringList &hidden, const QStringList &order);

protected:
    QCoro::Task<QList<Item>> request(EmbyServer server, CacheMode mode) override;
};
