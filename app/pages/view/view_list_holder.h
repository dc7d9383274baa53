#pragma once
// ViewListHolder: the holder of one paged item list of the library screen (all items, resume,
// favourites, genres, tags, collections, folders) or of the filtered list screen. It owns the
// list (a PagedListController over a ViewListCubit), the list's sort, filter and cover type (read
// once from the server record at creation, stored there on every change), the filter values of
// the filter sheet, and the grid's tile shape.
//
// Every sort or filter change reloads the list at once, even while a load runs; the answers of
// the older query are dropped (see PagedItemListCubit::refresh).
//
//     QML:  GridView { model: holder.controller.model; ... }
//           bar: holder.sortMenu / holder.sortBy / holder.sortOrder -> holder.pickSortKey(key)
//                holder.coverType -> holder.toggleCoverType(); holder.filterValues.state.genres ...
//           grid: holder.itemWidth, holder.aspectRatio, holder.portrait
//           full-page loading indicator: holder.fullPageRefresh

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "common/state/paged_item_list_cubit.h"
#include "common/state/paged_list_controller.h"
#include "models/local/emby_server.h"
#include "models/local/view_cover_type.h"
#include "pages/components/library_filter.h"
#include "pages/view/view_controller_filter_cubit.h"
#include "pages/view/view_queries.h"

// The paged list with the cached first page: a hit replaces the items and total and keeps the
// state's kind; a miss or failure is silent.
class ViewListCubit : public PagedItemListCubit
{
    Q_OBJECT
public:
    using PagedItemListCubit::PagedItemListCubit;
    QCoro::Task<void> loadCached();
    void setLoader(Loader loader) { _cacheLoader = std::move(loader); }

private:
    Loader _cacheLoader;
};

// The saved-choice writes of a list, run one after the other.
struct ViewStoreQueue
{
    using Store = std::function<QCoro::Task<void>(EmbyServer)>;
    QList<Store> pending;
    bool running = false;
};

class ViewListHolder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(PagedListController *controller READ controller CONSTANT)
    Q_PROPERTY(ViewControllerFilterCubit *filterValues READ filterValues CONSTANT)
    Q_PROPERTY(QStringList sortMenu READ sortMenuNames CONSTANT)
    Q_PROPERTY(QStringList sortMenuLabels READ sortMenuLabels CONSTANT)
    Q_PROPERTY(QString sortBy READ sortByName NOTIFY choicesChanged)
    Q_PROPERTY(QString sortOrder READ sortOrderName NOTIFY choicesChanged)
    Q_PROPERTY(QString coverType READ coverTypeName NOTIFY choicesChanged)
    Q_PROPERTY(bool showFilter READ showFilter CONSTANT)
    Q_PROPERTY(bool showCoverType READ showCoverType CONSTANT)
    Q_PROPERTY(bool portrait READ isPortrait NOTIFY layoutChanged)
    Q_PROPERTY(int itemWidth READ itemWidth NOTIFY layoutChanged)
    Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY layoutChanged)
    Q_PROPERTY(bool fullPageRefresh READ fullPageRefresh NOTIFY fullPageRefreshChanged)
    Q_PROPERTY(QString kind READ kindName CONSTANT)
    Q_PROPERTY(bool showSort READ showSort CONSTANT)
    Q_PROPERTY(bool episodeGrid READ episodeGrid CONSTANT)
    Q_PROPERTY(bool showYear READ showYear CONSTANT)
    Q_PROPERTY(QStringList imagePriority READ imagePriority NOTIFY layoutChanged)
    Q_PROPERTY(bool offersFavoriteSection READ offersFavoriteSection CONSTANT)
    Q_PROPERTY(bool offersGenreSection READ offersGenreSection CONSTANT)
    Q_PROPERTY(bool offersTagSection READ offersTagSection CONSTANT)
    Q_PROPERTY(bool offersStudioSection READ offersStudioSection CONSTANT)
    Q_PROPERTY(LibraryFilter filter READ libraryFilter NOTIFY choicesChanged)
    Q_PROPERTY(QString newKeyOrder READ newKeyOrderName CONSTANT)
    Q_PROPERTY(QVariant serverId READ serverIdValue CONSTANT)

public:
    // `spec`: the list; its sort and filter are replaced by the saved ones (or the defaults).
    ViewListHolder(EmbyServer server, view_queries::ListSpec spec, QObject *parent = nullptr,
                   const CubitBase *itemChanges = PagedListController::defaultItemChanges());
    ~ViewListHolder() override;

    // A library tab / a filtered list.
    static view_queries::ListSpec libraryTab(view_queries::ListKind kind, const QString &libraryId,
                                             const QString &collectionType);
    static view_queries::ListSpec filtered(const ViewFilter &filter);

    PagedListController *controller() const { return _controller; }
    ViewListCubit *list() const { return _list; }
    ViewControllerFilterCubit *filterValues() const { return _filterValues; }
    const view_queries::ListSpec &spec() const { return _spec; }
    ViewCoverType coverType() const { return _coverType; }

    QStringList sortMenuNames() const;
    // The menu's entries as the user reads them.
    QStringList sortMenuLabels() const;
    QString sortByName() const;
    QString sortOrderName() const;
    QString coverTypeName() const;
    bool showFilter() const { return view_queries::hasFilter(_spec); }
    bool showCoverType() const { return view_queries::hasCoverType(_spec); }
    bool isPortrait() const;
    // Genre and tag tiles are square, 144 wide; episode tiles landscape.
    int itemWidth() const { return isSquare() || isPortrait() ? 144 : 184; }
    double aspectRatio() const { return isSquare() ? 1.0 : isPortrait() ? 2.0 / 3.0
                                                                        : 16.0 / 9.0; }
    bool fullPageRefresh() const { return _fullPageRefresh; }

    // "all", "resume", "genre", "tag", "favorite", "boxSet", "folder" or "filtered".
    QString kindName() const;
    bool showSort() const { return !view_queries::sortMenu(_spec).keys.isEmpty(); }
    // The list shows episode tiles (resume; favourite episodes; a person's episodes).
    bool episodeGrid() const;
    // A line with the year under each title.
    bool showYear() const;
    // The image kinds a tile tries, in order ("primary", "backdrop", "thumb").
    QStringList imagePriority() const;
    bool offersFavoriteSection() const { return view_queries::offersFavoriteSection(_spec); }
    bool offersGenreSection() const { return view_queries::offersGenreSection(_spec); }
    bool offersTagSection() const { return view_queries::offersTagSection(_spec); }
    bool offersStudioSection() const { return view_queries::offersStudioSection(_spec); }
    // The user's filter as the bar and its sheet read it.
    LibraryFilter libraryFilter() const;
    // The order a newly picked sort key starts with.
    QString newKeyOrderName() const { return enumName(view_queries::sortMenu(_spec).defaultOrder); }
    // The list's server id (a number), null without a stored server.
    QVariant serverIdValue() const { return _server.id() ? QVariant(*_server.id()) : QVariant(); }

    // Cached first page, then the reload: directly when the cache gave items, else behind the
    // full-page indicator; the filter values (where the list has a filter) cached, then from the
    // network. Ends when the first reload has ended.
    QCoro::Task<void> start();
    Q_INVOKABLE void startLater();

    // Sort: a new key starts with the menu's order for new keys; the current key flips the order.
    Q_INVOKABLE void pickSortKey(const QString &key);
    void setSort(SortBy sortBy, SortOrder sortOrder);
    // The bar's choice by value names ("sortName", "descending"); unknown names change nothing.
    Q_INVOKABLE void setSortByName(const QString &sortBy, const QString &sortOrder);
    void setFilter(const ViewFilterData &filter);
    // The sheet's choice.
    Q_INVOKABLE void setLibraryFilter(const LibraryFilter &filter);
    Q_INVOKABLE void toggleCoverType();
    // The error view's retry: a reload behind the full-page indicator.
    Q_INVOKABLE void retry() { _reload(true); }

signals:
    void choicesChanged();
    void layoutChanged();
    void fullPageRefreshChanged();

private:
    bool isSquare() const
    {
        return _spec.kind == view_queries::ListKind::genre || _spec.kind == view_queries::ListKind::tag;
    }
    void _readSaved();
    QCoro::Task<void> _reload(bool fullPage);
    void _setFullPage(bool on);
    void _store(ViewStoreQueue::Store store);

    EmbyServer _server;
    view_queries::ListSpec _spec;
    ViewCoverType _coverType = ViewCoverType::primary;
    ViewListCubit *_list;
    PagedListController *_controller;
    ViewControllerFilterCubit *_filterValues;
    bool _fullPageRefresh = false;
    int _fullPageRuns = 0;
    std::shared_ptr<ViewStoreQueue> _stores = std::make_shared<ViewStoreQueue>();
};
