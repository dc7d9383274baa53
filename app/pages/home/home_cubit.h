#pragma once
// The home screen's data of one server: the day's recommendations, continue watching, next up and
// the libraries with their latest items, in one state value.
//
// Loads go through the Repository with a cache mode per pass: a cheap cache pass paints the page
// at once, the network pass follows. Each load publishes its own list as soon as it arrives, on top
// of the state current at that moment, so loads of different lists never undo each other. Only the
// network pass (`getData`) is single-flight and reports a failure (the earliest one, once, after
// every load has ended); the cache pass, `refreshData` and `updateLibrary` stay silent. Closing
// ends the requests under way and those still queued.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "common/state/shared_completion.h"
#include "common/network/http_types.h"
#include "common/state/cubit.h"
#include "models/local/emby_server.h"
#include "models/local/user_view.h"
#include "models/remote/item_list.h"
#include "models/remote/user_data.h"

struct HomeState
{
    QList<Item> recommend;   // at most 10, shown by the carousel
    QList<Item> resume;      // continue watching, at most 50
    QList<UserView> views;   // the libraries in display order
    QList<Item> nextUp;      // always empty for an Emby server

    // Replaces the lists given and keeps the others.
    HomeState copyWith(std::optional<QList<Item>> newRecommend = std::nullopt,
                       std::optional<QList<Item>> newResume = std::nullopt,
                       std::optional<QList<UserView>> newViews = std::nullopt,
                       std::optional<QList<Item>> newNextUp = std::nullopt) const
    {
        return HomeState{newRecommend ? *newRecommend : recommend, newResume ? *newResume : resume,
                         newViews ? *newViews : views, newNextUp ? *newNextUp : nextUp};
    }

    bool operator==(const HomeState &other) const = default;
};

class HomeCubit : public Cubit<HomeState>
{
    Q_OBJECT

public:
    using ErrorReporter = std::function<void(std::exception_ptr)>;
    // The text of the official-rating filter (one entry a line) at the moment it is applied.
    using RatingFilterSource = std::function<QString()>;

    explicit HomeCubit(EmbyServer server, HomeState initial = {}, QObject *parent = nullptr);

    const EmbyServer &server() const { return _server; }
    // Every load reads the record that is current when it starts (the libraries' order and hidden
    // lists when the library list arrives).
    void setServer(EmbyServer server) { _server = std::move(server); }

    // The four lists from the cache; finishes when all four have ended; never fails.
    QCoro::Task<void> getDataFromCache();
    // The four lists from the network (the recommendation from the cache while it is valid). A call
    // while a pass runs starts nothing and finishes with that pass.
    QCoro::Task<void> getData();
    // Continue watching and next up again from the network; never fails.
    QCoro::Task<void> refreshData();
    // Takes the new record: the libraries held are re-sorted and re-flagged from it at once, then
    // the library list is read from the cache again (silently; nothing is requested).
    void updateLibrary(EmbyServer server);
    // New user data for every matching item of continue watching and of every library row.
    void updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData);
    // Drops the item from continue watching.
    void removeResumeItem(qint64 serverId, const Item &item);
    // The item changes of ItemCubit: played and favourite changes patch, a removal from continue
    // watching drops; other effects are ignored.
    void applyItemEffect(const Effect &effect);

    // Whether a network pass is running.
    bool isLoading() const { return _pending && !_pending->isFinished(); }

    // Where the network pass's failure goes (the error toast by default).
    void setErrorReporter(ErrorReporter reporter) { _report = std::move(reporter); }
    // Where the filter text comes from (the settings by default).
    void setRatingFilterSource(RatingFilterSource source) { _ratingFilter = std::move(source); }

    // The recommendation filter: the whole text trimmed and split at "\n" (lines kept as they are);
    // an item goes when a line equals, ignoring case, its official rating or one of its genres. The
    // first 10 that remain are kept.
    static QList<Item> filterRecommend(const QList<Item> &items, const QString &filterText);
    // Libraries named in `order` first, in its order; the others after them in `serverOrder`
    // (ids as the server listed them; ids missing there keep their relative order at the end).
    static QList<UserView> sortViews(QList<UserView> views, const QStringList &order,
                                     const QStringList &serverOrder = {});

    // The libraries as received, each with the latest items held for it and its hidden flag, in
    // display order; `serverOrder` their ids as received. Safe on any thread.
    struct ViewList
    {
        QList<UserView> views;
        QStringList serverOrder;
    };
    static ViewList buildViews(const QList<Item> &libraries, const QList<UserView> &held, const QStringList &hidden,
                               const QStringList &order);
    // How many library lists were built and sorted on a worker thread in this process (for tests).
    static int backgroundSorts();

private:
    QCoro::Task<void> _runPass(std::shared_ptr<SharedCompletion> completion);
    QCoro::Task<void> _getRecommend(CacheMode mode);
    QCoro::Task<void> _getResume(CacheMode mode);
    QCoro::Task<void> _getViews(CacheMode mode);
    QCoro::Task<void> _getNextUp(CacheMode mode);
    QCoro::Task<void> _getRow(CacheMode mode, Item library);
    void _publishRow(const QString &libraryId, const QList<Item> &items);
    void _flushRows();
    QString _filterText() const;
    qint64 _serverId() const;

    EmbyServer _server;
    std::shared_ptr<SharedCompletion> _pending;
    QStringList _serverOrder;                   // library ids as the server last listed them
    QHash<QString, QList<Item>> _pendingRows;   // rows ended but not yet published
    bool _flushScheduled = false;
    ErrorReporter _report;
    RatingFilterSource _ratingFilter;
};
