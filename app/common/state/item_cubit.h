#pragma once
// ItemCubit: changes the user's state of one server item (played, favourite, removed from
// continue-watching) once on the server and announces the confirmed change to every list as a
// one-shot effect; each list applies it to its own copies. RefreshCubit: asks a branch page of
// the navigation shell to reload itself.

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "common/state/cubit.h"
#include "models/local/emby_server.h"
#include "models/remote/item_list.h"
#include "models/remote/user_data.h"

struct ItemState
{
    bool operator==(const ItemState &) const = default;
};

class ItemEffect : public Effect
{
};

class UpdateItemPlayedEffect : public ItemEffect
{
public:
    UpdateItemPlayedEffect(qint64 serverId, QString itemId, UserData userData)
        : serverId(serverId), itemId(std::move(itemId)), userData(std::move(userData))
    {
    }
    const qint64 serverId;
    const QString itemId;
    const UserData userData;
};

class UpdateItemFavoriteEffect : public ItemEffect
{
public:
    UpdateItemFavoriteEffect(qint64 serverId, QString itemId, UserData userData)
        : serverId(serverId), itemId(std::move(itemId)), userData(std::move(userData))
    {
    }
    const qint64 serverId;
    const QString itemId;
    const UserData userData;
};

class DeleteResumeItemEffect : public ItemEffect
{
public:
    DeleteResumeItemEffect(qint64 serverId, Item item)
        : serverId(serverId), item(std::move(item)) {}
    const qint64 serverId;
    const Item item;
};

class ItemCubit : public Cubit<ItemState>
{
    Q_OBJECT

public:
    explicit ItemCubit(QObject *parent = nullptr)
        : Cubit<ItemState>(ItemState{}, parent) {}

    // The instance of the whole application, created at first use.
    static ItemCubit &instance();

    QCoro::Task<void> switchPlayedStatus(EmbyServer server, Item item);
    QCoro::Task<void> switchFavoriteStatus(EmbyServer server, Item item);
    QCoro::Task<void> deleteResumeItem(EmbyServer server, Item item);

    // What a confirmed played change tells the Trakt history (server, item, played); runs in the
    // background and reports nothing to the user. None: the Trakt holder of the application.
    using TraktHistoryUpdater = std::function<void(EmbyServer, Item, bool played)>;
    static void setTraktHistoryUpdater(TraktHistoryUpdater updater);

    // Where failures go (the error toast by default; tests count them).
    using ErrorReporter = std::function<void(std::exception_ptr)>;
    void setErrorReporter(ErrorReporter reporter) { _report = std::move(reporter); }

private:
    void _fail(std::exception_ptr error);
    ErrorReporter _report;
};

// Effects of RefreshCubit: the route path to reload, or none for every listening page.
class RefreshEffect : public Effect
{
public:
    explicit RefreshEffect(std::optional<QString> path)
        : path(std::move(path)) {}
    const std::optional<QString> path;

    // Whether a page at `pagePath` reloads for this effect.
    bool appliesTo(const QString &pagePath) const { return !path || *path == pagePath; }
};

struct RefreshCubitState
{
    bool operator==(const RefreshCubitState &) const = default;
};

class RefreshCubit : public Cubit<RefreshCubitState>
{
    Q_OBJECT

public:
    explicit RefreshCubit(QObject *parent = nullptr)
        : Cubit<RefreshCubitState>(RefreshCubitState{}, parent) {}
    void refresh(std::optional<QString> path = std::nullopt) { emitEffect<RefreshEffect>(std::move(path)); }
};

// Applies an item change to a list of one server's items: the two user-data effects replace the
// user data of every item with that id; the removal drops the item (continue-watching rows only:
// `isResumeList`). Effects of another server change nothing. Returns whether anything changed.
bool applyItemEffect(const Effect &effect, qint64 listServerId, QList<Item> &items, bool isResumeList = false);
