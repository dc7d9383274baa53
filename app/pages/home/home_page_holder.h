#pragma once
// What the home page of one server shows and when it reloads, on the page base: the rows in their
// order with their tile sizes, the carousel, and the page's own reactions beside the base's: to
// changes of the server list, to refresh requests and to item removals from continue watching.
//
// The page has no route argument: the view opens the shell's current server (`openServer`), the
// router makes a fresh page whenever that changes. The base runs the cache pass, then the network
// pass; coming back to "/" reloads continue watching and next up. The page shows its sections as
// they load: it has no full-page loading or error view (a failure is a toast).

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "common/state/cubit.h"
#include "models/local/emby_server.h"
#include "pages/components/page_holder.h"
#include "pages/home/home_cubit.h"

class HomeRowListModel;
class ItemListModel;

// One row of the home page below the header.
struct HomeRow
{
    Q_GADGET
    QML_ANONYMOUS
    // "resume", "nextUp", "library", "latest"
    Q_PROPERTY(QString kind READ kindName)
    Q_PROPERTY(QString libraryId MEMBER libraryId)
    Q_PROPERTY(int viewIndex MEMBER viewIndex)
    Q_PROPERTY(double tileWidth MEMBER tileWidth)
    Q_PROPERTY(double aspectRatio MEMBER aspectRatio)
    Q_PROPERTY(bool thumbFirst MEMBER thumbFirst)
    Q_PROPERTY(int titleLines MEMBER titleLines)
    Q_PROPERTY(bool yearLine MEMBER yearLine)
    Q_PROPERTY(bool showRemoveFromResume MEMBER showRemoveFromResume)
    Q_PROPERTY(QString titleRoute MEMBER titleRoute)

public:
    enum class Kind { resume,
                      nextUp,
                      library,
                      latest };

    Kind kind = Kind::resume;
    QString libraryId;                 // latest: the library whose items the row shows
    int viewIndex = -1;                // latest: its index in HomeState::views
    double tileWidth = 0;              // logical pixels, cover scale applied
    double aspectRatio = 16.0 / 9.0;   // width / height of a tile
    bool thumbFirst = false;           // picture priority thumb, backdrop, primary (episode rows)
    int titleLines = 1;
    bool yearLine = false;
    bool showRemoveFromResume = false;
    QString titleRoute;   // where a click on the title line goes (empty: not clickable)

    QString kindName() const;
    bool operator==(const HomeRow &other) const = default;
};

// The name of a row kind as the views and tests read it: "resume", "nextUp", "library", "latest".
QString homeRowKindName(HomeRow::Kind kind);

// The rows in page order. `hideHomeRecommend` off: continue watching, next up, libraries; on:
// libraries first. `hideResume` hides both episode rows. Empty rows are left out; hidden libraries
// have neither a tile in the library row nor a latest row; collections and playlists never get a
// latest row (their list stays empty).
QList<HomeRow> homeRows(const HomeState &state, bool hideHomeRecommend, bool hideResume, double coverScale = 1.0);

// Whether the header (the recommendation carousel) takes any space.
bool homeShowsHeader(const HomeState &state, bool hideHomeRecommend);

// Whether a change of the server list reaches the loader: always the first time, later only when
// this server's library order or hidden list differs from the previous change (a server missing
// from a list counts as one without lists).
class HomeServerListFilter
{
public:
    explicit HomeServerListFilter(qint64 serverId)
        : _serverId(serverId) {}
    bool passes(const std::optional<QList<EmbyServer>> &servers);

private:
    struct Lists
    {
        QStringList order;
        QStringList hidden;
        bool operator==(const Lists &other) const = default;
    };
    qint64 _serverId;
    bool _seen = false;
    std::optional<Lists> _previous;
};

class HomePageHolder : public PageHolder
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("pages/home/home_row_model.h")
    Q_MOC_INCLUDE("common/state/item_list_model.h")
    Q_PROPERTY(HomeCubit *cubit READ cubit NOTIFY openedChanged)
    // The rows below the header, one item model of tiles each (HomeRowListModel's roles).
    Q_PROPERTY(HomeRowListModel *rowModel READ rowModel CONSTANT)
    // The carousel's items with their picture addresses at the carousel's size
    // (`setRecommendSize`, "image://zelvo/..." sources) and their facts: roles backdropSource,
    // logoSource, ratingText, genresText,
    // overviewText besides ItemListModel's own.
    Q_PROPERTY(ItemListModel *recommendModel READ recommendModel CONSTANT)
    // Nothing to show yet (no header, no row) while the first passes run.
    Q_PROPERTY(bool loading READ isLoading NOTIFY passesChanged)
    // Nothing to show and the last network pass failed.
    Q_PROPERTY(bool failed READ hasFailed NOTIFY passesChanged)
    Q_PROPERTY(QList<HomeRow> rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool showHeader READ showHeader NOTIFY rowsChanged)
    // The server's stored login cannot be read here (its key is lost): nothing is asked of the
    // server, and the page says that it needs a new sign-in instead of its rows.
    Q_PROPERTY(bool signInNeeded READ signInNeeded NOTIFY signInNeededChanged)
    // Whether the page is on screen (refresh requests are ignored while it is not).
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)

public:
    explicit HomePageHolder(QObject *parent = nullptr);

    HomeCubit *cubit() const { return _cubit; }

    // The view's start with the shell's current server: the cache pass, then the network pass.
    // False when the id names no saved server.
    Q_INVOKABLE bool openServer(qint64 serverId);

    // A click on carousel page `page`: a movie opens "/playbackInfo", a series "/series" (with
    // [server id, item]); other kinds nothing. Returns whether a page was pushed.
    Q_INVOKABLE bool openRecommend(qint64 page);
    // The name of the item carousel page `page` shows (empty without recommendations).
    Q_INVOKABLE QString recommendNameAt(qint64 page) const;
    // A click on the title line of a library's latest row: "/view" with [server id, library].
    Q_INVOKABLE bool openLibrary(const QString &libraryId);
    // The carousel's size in logical pixels: the pictures' addresses follow it and the pictures
    // are loaded ahead into the image cache (again whenever the size or the list changes).
    Q_INVOKABLE void setRecommendSize(double width, double height);

    HomeRowListModel *rowModel() const { return _rowModel; }
    ItemListModel *recommendModel() const { return _recommendModel; }
    bool isLoading() const;
    bool hasFailed() const;

    // The settings the rows follow (the settings holder's when it exists; tests set them).
    void setSettings(bool hideHomeRecommend, bool hideResume, double coverScale);

    QList<HomeRow> rows() const;
    bool showHeader() const;
    bool isShown() const { return _shown; }
    bool signInNeeded() const { return _signInNeeded; }
    void setShown(bool shown);

    // The reactions of the page's own, public so that each can be driven on its own.
    void onServerListChanged(const std::optional<QList<EmbyServer>> &servers);
    // A refresh for `path` (none: every page). Returns whether the page reloads.
    bool onRefresh(const std::optional<QString> &path) override;

signals:
    void rowsChanged();
    void shownChanged();
    void passesChanged();
    void signInNeededChanged();
    // The view animates its list to offset 0 over `durationMs`.
    void scrollToTopRequested(int durationMs);

protected:
    // No argument: the page shows a server, not an item of it.
    bool acceptsArgument(const QVariant &argument) const override;
    CubitBase *createCubit(const EmbyServer &server, const QVariant &argument) override;
    // Follows the server list and the refresh requests.
    void opened() override;
    QCoro::Task<void> loadFromCache() override;
    // The network pass with the server record as it is now; also the retry, which waits for the
    // cache pass like the first load.
    QCoro::Task<void> loadFromNetwork() override;
    // Coming back to "/": continue watching and next up.
    QCoro::Task<void> refresh() override;
    // The sections show from the start, through every load.
    LoadStatus::Status cubitStatus() const override;
    void updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData) override;
    // Every item change, removals from continue watching too.
    void applyItemEffect(const Effect &effect) override;
    std::optional<Item> showState() override;

private:
    void _followSettings();
    // Follows whether the server's login can be read; a login readable again loads the page.
    void _updateSignInNeeded();
    // The page's server as the list holds it now (the loader's record when it is missing).
    EmbyServer _currentServer() const;
    // One network pass, counted so that the page knows when it runs and whether it failed.
    QCoro::Task<void> _networkPass();
    // The row and carousel models follow the state and the settings.
    void _syncModels();
    void _preloadRecommend();
    bool _isEmpty() const;
    AppRouter *_routerOrDefault() const;

    HomeCubit *_cubit = nullptr;
    std::optional<HomeServerListFilter> _listFilter;
    bool _hideHomeRecommend = false;
    bool _hideResume = false;
    double _coverScale = 1.0;
    bool _settingsFixed = false;
    bool _shown = true;
    bool _signInNeeded = false;
    int _passesRunning = 0;
    bool _passFailed = false;
    HomeRowListModel *_rowModel = nullptr;
    ItemListModel *_recommendModel = nullptr;
    QSizeF _recommendSize;
    QList<Item> _preloaded;   // the list whose pictures were last loaded ahead
    QSizeF _preloadedSize;
};
