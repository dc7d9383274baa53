#pragma once
// `BoxSetCubit`: loads the collection page's data, the collection item and its children, from
// the response cache and from the network. Once the page shows a collection, later loads only
// replace it: they never show the loading or failure state again. Closing ends the requests under
// way and those still queued.

#include "common/network/http_types.h"
#include "common/state/cubit.h"
#include "models/local/emby_server.h"
#include "models/remote/item_list.h"
#include "models/remote/user_data.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <variant>

// Nothing loaded yet (a cache load that found nothing leaves the page here).
struct BoxSetIdleState
{
    bool operator==(const BoxSetIdleState &) const = default;
};
struct BoxSetLoadingState
{
    bool operator==(const BoxSetLoadingState &) const = default;
};
struct BoxSetSuccessState
{
    Item item;           // the collection
    QList<Item> items;   // its children in the server's order, at most 100
    bool operator==(const BoxSetSuccessState &) const = default;
};
struct BoxSetFailureState
{
    bool operator==(const BoxSetFailureState &) const = default;
};
using BoxSetState = std::variant<BoxSetIdleState, BoxSetLoadingState, BoxSetSuccessState, BoxSetFailureState>;

class BoxSetCubit : public Cubit<BoxSetState>
{
    Q_OBJECT

public:
    // The most children the page shows.
    static constexpr int maxChildren = 100;

    explicit BoxSetCubit(EmbyServer server, QObject *parent = nullptr);

    const EmbyServer &server() const { return _server; }

    // From the network, the cache updated; a failure shows the failure state while nothing is
    // shown, and an error toast.
    QCoro::Task<void> getData(QString id);
    // From the cache only; a miss or any other failure changes nothing.
    QCoro::Task<void> getDataFromCache(QString id);
    // From the network, when the page is shown again; a failure shows the failure state while
    // nothing is shown, and no toast.
    QCoro::Task<void> refreshData(QString id);

    // Applies a favourite or played change of an item of this server to the collection and its
    // children shown.
    void updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData);

private:
    QCoro::Task<void> _getData(CacheMode mode, QString id);
    QCoro::Task<Item> _getItemInfo(CacheMode mode, QString id);
    QCoro::Task<ItemList> _getBoxSet(CacheMode mode, QString id);
    enum class OnError { silent,
                         failureState,
                         failureStateAndToast };
    QCoro::Task<void> _load(CacheMode mode, QString id, OnError onError);

    EmbyServer _server;
};
