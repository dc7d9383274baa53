#pragma once
// `SeriesCubit`: loads the series page's data, the series item and four lists (seasons, similar
// series, collections holding the series, next episodes), from the response cache and from the
// network, side by side. The lists are kept apart from the state, so a page built when the series
// item arrives already carries the lists that came before it. Once the page shows the series it
// never falls back to the loading or failure state. Closing ends the requests under way and those
// still queued.

#include "common/network/http_types.h"
#include "common/state/cubit.h"
#include "models/local/emby_server.h"
#include "models/remote/item_list.h"
#include "models/remote/user_data.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

// Nothing loaded yet (a cache load that found nothing leaves the page here).
struct SeriesIdleState
{
    bool operator==(const SeriesIdleState &) const = default;
};
struct SeriesLoadingState
{
    bool operator==(const SeriesLoadingState &) const = default;
};
struct SeriesFailureState
{
    bool operator==(const SeriesFailureState &) const = default;
};
struct SeriesSuccessState
{
    Item itemInfo;                        // the series
    std::optional<QList<Item>> seasons;   // each list none until loaded
    std::optional<QList<Item>> similar;
    std::optional<QList<Item>> boxSets;
    std::optional<QList<Item>> nextUp;
    bool operator==(const SeriesSuccessState &) const = default;
};
using SeriesState = std::variant<SeriesIdleState, SeriesLoadingState, SeriesFailureState, SeriesSuccessState>;

class SeriesCubit : public Cubit<SeriesState>
{
    Q_OBJECT

public:
    // The most collections and next episodes asked for (the similar list has its own limit).
    static constexpr int boxSetLimit = 20;
    static constexpr int nextUpLimit = 30;

    explicit SeriesCubit(EmbyServer server, QObject *parent = nullptr);

    const EmbyServer &server() const { return _server; }
    // The last next-episodes list that arrived (none before the first).
    const std::optional<QList<Item>> &nextUp() const { return _nextUp; }

    // The series and its four lists from the cache only; a miss or any failure changes nothing.
    QCoro::Task<void> getDataFromCache(QString seriesId);
    // The same from the network, the cache updated. A failure of the series item shows the failure
    // state while nothing is shown, and an error toast; failures of the lists are silent.
    QCoro::Task<void> getData(QString seriesId);
    // Back on the page: the series, its seasons and its next episodes from the network.
    QCoro::Task<void> refreshData(QString seriesId);

    // A favourite or played change of an item of this server, applied to the series and to every
    // item with that id in the four lists (shown and kept).
    void updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData);

    // The id the page works on: the series of the route's item, else the item itself.
    static QString seriesIdOf(const Item &item) { return item.seriesId.value_or(item.id); }

private:
    enum class List { seasons,
                      similar,
                      boxSets,
                      nextUp };
    QCoro::Task<void> _getItemInfo(CacheMode mode, QString seriesId);
    QCoro::Task<void> _getSeasons(CacheMode mode, QString seriesId);
    QCoro::Task<void> _getSimilar(CacheMode mode, QString seriesId);
    QCoro::Task<void> _getBoxSets(CacheMode mode, QString seriesId);
    QCoro::Task<void> _getNextUp(CacheMode mode, QString seriesId);
    // Keeps an arrived list and puts it into the shown page.
    void _setList(List list, QList<Item> items);

    EmbyServer _server;
    std::optional<QList<Item>> _seasons;
    std::optional<QList<Item>> _similar;
    std::optional<QList<Item>> _boxSets;
    std::optional<QList<Item>> _nextUp;
};
