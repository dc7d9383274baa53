#pragma once
// `PeopleCubit`: loads the person page's data, the person item and the person's first films,
// series and episodes, from the response cache and from the network, all side by side. The lists
// are kept apart from the state, so a page built when the person item arrives already carries the
// lists that came before it. Once the page shows the person, later loads only replace it. Closing
// ends the requests under way and those still queued.

#include "common/network/http_types.h"
#include "common/state/cubit.h"
#include "models/local/emby_server.h"
#include "models/local/item_type.h"
#include "models/remote/item_list.h"
#include "models/remote/user_data.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

struct PeopleLoadingState
{
    bool operator==(const PeopleLoadingState &) const = default;
};
struct PeopleSuccessState
{
    Item item;                           // the person
    std::optional<QList<Item>> movies;   // none until loaded
    std::optional<QList<Item>> series;
    std::optional<QList<Item>> episodes;

    // A copy with every given value replaced.
    PeopleSuccessState copyWith(const std::optional<Item> &newItem = std::nullopt,
                                const std::optional<QList<Item>> &newMovies = std::nullopt,
                                const std::optional<QList<Item>> &newSeries = std::nullopt,
                                const std::optional<QList<Item>> &newEpisodes = std::nullopt) const;
    bool operator==(const PeopleSuccessState &) const = default;
};
struct PeopleFailureState
{
    bool operator==(const PeopleFailureState &) const = default;
};
using PeopleState = std::variant<PeopleLoadingState, PeopleSuccessState, PeopleFailureState>;

class PeopleCubit : public Cubit<PeopleState>
{
    Q_OBJECT

public:
    // The most items of each list.
    static constexpr int listLimit = 20;

    explicit PeopleCubit(EmbyServer server, QObject *parent = nullptr);

    const EmbyServer &server() const { return _server; }

    // The four loads from the network (the cache updated), side by side; completes when all have.
    QCoro::Task<void> getData(QString personId);
    // The same from the cache only.
    QCoro::Task<void> getDataFromCache(QString personId);

    // Applies a favourite or played change of an item of this server to the person and the lists.
    void updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData);

private:
    QCoro::Task<void> _load(CacheMode mode, QString personId);
    QCoro::Task<void> _getPeople(CacheMode mode, QString personId);
    QCoro::Task<void> _getMovie(CacheMode mode, QString personId);
    QCoro::Task<void> _getSeries(CacheMode mode, QString personId);
    QCoro::Task<void> _getEpisode(CacheMode mode, QString personId);
    enum class List { movies,
                      series,
                      episodes };
    QCoro::Task<void> _getList(CacheMode mode, QString personId, ItemType type, List list);

    EmbyServer _server;
    std::optional<QList<Item>> _movies;
    std::optional<QList<Item>> _series;
    std::optional<QList<Item>> _episodes;
};
