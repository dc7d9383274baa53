#pragma once

// The router of `app`: one for the whole run.
//
// It holds the navigation shell, whose four branches ("/", "/favorite", "/federated" and the
// branch of every pushed page) each keep their own stack of pages side by side while only the
// current one is shown, and one full-window stack outside the shell for the in-app player.
// Pages are opened by pushing a path with an argument list whose item 0 is the id of the server
// the page shows; every such page gets its own current-server holder, so the same screens serve
// the current server and, from the federated pages, any other server.
//
// A push shows the branch of its route and remembers which branch was shown before, so that
// popping the page returns there; switching branches leaves every stack as it is. A push from
// another branch onto the branch of pushed pages first drops what an earlier visit left there:
// popping the new page returns elsewhere, so nothing would show those pages again.

#include "common/state/emby_server_cubit.h"
#include "models/local/playback_data.h"
#include "models/remote/item_list.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <optional>
#include <stdexcept>

// A page that cannot be built from its argument list: "extra error!" when the extra value is not
// a list, a type error when an item has the wrong type.
class RouteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What item 1 of a route's argument list must be.
enum class RouteArgument { none,
                           item,
                           text,
                           viewFilter,
                           playbackData };

struct RouteDefinition
{
    QString path;
    QString name;     // empty for the branch roots and "/settings"
    QString page;     // the screen's QML type
    int branch = 3;   // -1: outside the shell (full window)
    RouteArgument argument = RouteArgument::none;
    bool optionalSourceArguments = false;   // "/playbackInfo": media source id, other-sources key

    bool takesArguments() const { return argument != RouteArgument::none; }
};

// The route table, in the order of the branches.
const QList<RouteDefinition> &routeTable();
const RouteDefinition *findRoute(const QString &path);

inline constexpr int kShellBranchCount = 4;
// The branch that holds every pushed page of the shell.
inline constexpr int kPushedPagesBranch = 3;
inline constexpr int kOutsideShell = -1;

// The current server of a page (or of the shell): an id or none, the holder the server look-ups
// (`embyServer`, `embyServerMaybe`, ...) read. Screens set another one by emitting it; the holder
// of a page is closed with its page.
class CurrentServerHolder : public CurrentEmbyServerCubit
{
    Q_OBJECT
    Q_PROPERTY(QVariant serverId READ serverIdValue NOTIFY stateChanged)

public:
    explicit CurrentServerHolder(std::optional<qint64> initial, QObject *parent = nullptr)
        : CurrentEmbyServerCubit(initial, parent)
    {
    }

    // The held id as QML sees it: a number, or null for none.
    QVariant serverIdValue() const { return state() ? QVariant(*state()) : QVariant(); }
    void emitServerId(std::optional<qint64> id) { emit_(id); }
    Q_INVOKABLE void setServerId(const QVariant &id);
};

// One page on a stack: its route, its arguments read into their types, and a key that is new for
// every navigation, so that pushing the same path twice gives two independent pages.
class RoutePage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString path READ path CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString pageType READ pageType CONSTANT)
    Q_PROPERTY(int key READ key CONSTANT)
    Q_PROPERTY(int branch READ branch CONSTANT)
    Q_PROPERTY(QVariant argument READ argument CONSTANT)
    Q_PROPERTY(QVariant mediaSourceId READ mediaSourceIdValue CONSTANT)
    Q_PROPERTY(QVariant otherSourcesKey READ otherSourcesKeyValue CONSTANT)
    // The page's own current-server holder; null for pages that read the shell's.
    Q_PROPERTY(CurrentServerHolder *serverHolder READ serverHolder CONSTANT)

public:
    RoutePage(const RouteDefinition &route, int key, QObject *parent = nullptr);
    ~RoutePage() override;

    QString path() const { return _route.path; }
    QString name() const { return _route.name; }
    QString pageType() const { return _route.page; }
    int key() const { return _key; }
    int branch() const { return _route.branch; }
    const RouteDefinition &route() const { return _route; }

    // Item 1 of the argument list: an `Item`, the person id text, or the filter / playback data
    // as they were handed over.
    QVariant argument() const { return _argument; }
    std::optional<QString> mediaSourceId() const { return _mediaSourceId; }
    std::optional<qint64> otherSourcesKey() const { return _otherSourcesKey; }
    QVariant mediaSourceIdValue() const { return _mediaSourceId ? QVariant(*_mediaSourceId) : QVariant(); }
    QVariant otherSourcesKeyValue() const { return _otherSourcesKey ? QVariant(*_otherSourcesKey) : QVariant(); }
    CurrentServerHolder *serverHolder() const { return _serverHolder; }

    // Reads an argument list into this page; throws RouteError.
    void readArguments(const QVariant &extra);

    // Whether the page was pushed (the branch roots are not) and the branch shown before it.
    bool pushed = false;
    int returnBranch = 0;

private:
    RouteDefinition _route;
    int _key;
    QVariant _argument;
    std::optional<QString> _mediaSourceId;
    std::optional<qint64> _otherSourcesKey;
    CurrentServerHolder *_serverHolder = nullptr;
};

// One stack of pages as a list model (roles "page" and "isTop"). Pages are inserted and removed
// row by row, so the views of the pages that stay are kept.
class RouteStackModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(RoutePage *top READ top NOTIFY countChanged)

public:
    enum Role { PageRole = Qt::UserRole + 1,
                IsTopRole };

    using QAbstractListModel::QAbstractListModel;
    ~RouteStackModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<RoutePage *> &pages() const { return _pages; }
    RoutePage *top() const { return _pages.isEmpty() ? nullptr : _pages.last(); }
    bool isEmpty() const { return _pages.isEmpty(); }

    void append(RoutePage *page);
    // Removes the top page and deletes it (its holder closes).
    void removeTop();
    // Removes every page and deletes them.
    void clear();
    void replaceAt(int row, RoutePage *page);

signals:
    void countChanged();

private:
    void _topChanged(int oldTopRow);

    QList<RoutePage *> _pages;
};

class AppRouter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int currentBranch READ currentBranch NOTIFY changed)
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY changed)
    Q_PROPERTY(bool canPop READ canPop NOTIFY changed)
    Q_PROPERTY(RoutePage *currentPage READ currentPage NOTIFY changed)
    // True while a full-window page (the in-app player) covers the shell.
    Q_PROPERTY(bool fullWindow READ isFullWindow NOTIFY changed)
    Q_PROPERTY(RouteStackModel *rootStack READ rootStack CONSTANT)
    // The navigation shell's own current-server holder.
    Q_PROPERTY(CurrentServerHolder *shellServer READ shellServer CONSTANT)

public:
    explicit AppRouter(QObject *parent = nullptr);
    ~AppRouter() override;

    // The router of the application, made on first use.
    static AppRouter *instance();

    int currentBranch() const { return _currentBranch; }
    QString currentPath() const;
    RoutePage *currentPage() const;
    bool isFullWindow() const { return !_rootStack->isEmpty(); }
    bool canPop() const;

    Q_INVOKABLE RouteStackModel *branchStack(int branch) const;
    RouteStackModel *rootStack() const { return _rootStack; }
    CurrentServerHolder *shellServer() const { return _shellServer; }

    // Pushes a page on top of the current one; throws RouteError for an unknown path or a wrong
    // argument list, leaving every stack as it was.
    RoutePage *push(const QString &path, const QVariant &extra = {});
    // Puts a new page in place of the top page.
    RoutePage *replace(const QString &path, const QVariant &extra = {});
    // The same for QML: a failure is logged and gives false.
    Q_INVOKABLE bool pushRoute(const QString &path, const QVariant &extra = {});
    Q_INVOKABLE bool replaceRoute(const QString &path, const QVariant &extra = {});

    // Typed pushes, one per argument kind of the route table: each builds the argument list
    // [server id, argument, ...] and throws RouteError when `path` is unknown or takes another
    // kind of argument, so a screen cannot hand a page the wrong thing.
    //   pushPage          routes without arguments ("/search", "/settings", ...)
    //   pushItem          RouteArgument::item ("/view", "/series", "/playbackInfo", ...); the
    //                     media source id and other-sources key only where the route takes them
    //   pushText          RouteArgument::text ("/people": the person id)
    //   pushViewFilter    RouteArgument::viewFilter: the filter record in its JSON object form
    //   pushPlaybackData  RouteArgument::playbackData ("/player")
    RoutePage *pushPage(const QString &path);
    RoutePage *pushItem(const QString &path, qint64 serverId, const Item &item,
                        std::optional<QString> mediaSourceId = std::nullopt,
                        std::optional<qint64> otherSourcesKey = std::nullopt);
    RoutePage *pushText(const QString &path, qint64 serverId, const QString &text);
    RoutePage *pushViewFilter(const QString &path, qint64 serverId, const QVariantMap &filter);
    RoutePage *pushPlaybackData(const QString &path, qint64 serverId, const PlaybackData &data);
    // The same for QML (`item`, `filter` and `data` as JS objects or the C++ values a screen got):
    // a failure is logged and gives false.
    Q_INVOKABLE bool pushItemRoute(const QString &path, const QVariant &serverId, const QVariant &item,
                                   const QVariant &mediaSourceId = {}, const QVariant &otherSourcesKey = {});
    Q_INVOKABLE bool pushTextRoute(const QString &path, const QVariant &serverId, const QString &text);
    Q_INVOKABLE bool pushViewFilterRoute(const QString &path, const QVariant &serverId, const QVariant &filter);
    Q_INVOKABLE bool pushPlaybackDataRoute(const QString &path, const QVariant &serverId, const QVariant &data);
    Q_INVOKABLE void pop();
    // Shows another branch of the shell; the stacks stay as they are.
    Q_INVOKABLE void goBranch(int branch);

    // A pointer press on the shell or the player page: pops when exactly the back mouse button is
    // pressed and a pop is possible. Returns whether it popped.
    Q_INVOKABLE bool handlePointerPress(int buttons);

    // The shell's first current server: `lastUsedLibraryId` when the list holds it, else the first
    // server of the list, else none.
    static std::optional<qint64> initialShellServerId(std::optional<qint64> lastUsedLibraryId,
                                                      const QList<qint64> &serverIds);
    void initShellServer(std::optional<qint64> lastUsedLibraryId, const QList<qint64> &serverIds);
    // The same from the server list and the setting `lastUsedLibraryId`, once: at once when the
    // list is loaded, else when it first arrives.
    void initShellServerFromServerList(EmbyServerCubit *servers, std::optional<qint64> lastUsedLibraryId);

signals:
    // After every navigation: push, replace, pop, branch switch.
    void changed();

private:
    RoutePage *_makePage(const QString &path, const QVariant &extra, bool pushed);
    // Throws RouteError unless `path` is a route taking `kind`.
    static void _checkKind(const QString &path, RouteArgument kind);
    bool _pushTyped(const QString &path, RouteArgument kind, const QVariantList &extra);
    void _notifyPush(RoutePage *page, RoutePage *previous);
    void _notifyPop(RoutePage *page, RoutePage *previous);
    RouteStackModel *_shownStack() const;
    void _onShellServerChanged();

    RouteStackModel *_branches[kShellBranchCount] = {};
    RouteStackModel *_rootStack = nullptr;
    CurrentServerHolder *_shellServer = nullptr;
    std::optional<qint64> _lastShellServer;
    bool _shellServerInitialized = false;
    int _currentBranch = 0;
    int _nextKey = 1;
};
