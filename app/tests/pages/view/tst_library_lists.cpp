// The paged lists of the library screen and the filtered list screen against the fake server:
// what each tab and filter asks, that a changed sort or filter shows only the last query's items,
// paging at an exact page boundary, item changes across open lists, and the saved choices.

#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

#include "server_test_support.h"
#include "common/state/item_cubit.h"
#include "media_library_fixture.h"
#include "pages/view/view_cubit.h"
#include "pages/view/view_list_holder.h"

using namespace server_test;
using view_queries::ListKind;

namespace {

// Sends item changes the way ItemCubit does.
class ItemChanges : public Cubit<int>
{
public:
    ItemChanges()
        : Cubit<int>(0) {}
    // The caller names the effect type, as it cannot be deduced from the arguments, which are
    // forwarded to build it: send<UpdateItemPlayedEffect>(serverId, itemId, data). The cubit's own
    // int state stays 0 and plays no part.
    template <class E, class... A>
    void send(A &&...args)
    {
        emitEffect<E>(std::forward<A>(args)...);
    }
};

// The ids in list order. The fixture writes the asking query into them, so an unfiltered list
// sorted by year gives "ProductionYear,SortName/:0", "ProductionYear,SortName/:1" and so on, and a
// test can prove from a prefix which query's answer is on show.
QStringList idsOf(const ViewListHolder &holder)
{
    QStringList ids;
    for (const Item &item : holder.list()->state().items())
        ids << item.id;
    return ids;
}

// A filter value with an id and a name that differ, so that a query shows which of the two it
// sends: genres and studios are expected by id (GenreIds=g1,g2), ratings and years by name
// (Years=2019, not y1).
Item entry(const QString &id, const QString &name)
{
    Item item;
    item.id = id;
    item.name = name;
    return item;
}

}   // namespace

class TestLibraryLists : public QObject
{
    Q_OBJECT

    Environment _env;
    // Listens once for the whole run; init() empties its routes and its request log between tests.
    FakeHttpServer _server;
    // The routes hold a pointer to this object, not a copy. A test can therefore change the total,
    // the delays or the failures after install() and the next answer follows; init() resets it by
    // assignment, which keeps its address.
    MediaLibraryFixture _library;
    EmbyServer _emby;
    // The one source of item changes, handed to each holder that holder() makes, so that one
    // send() reaches all lists open at that moment.
    ItemChanges _changes;

    // Opens a list for `server`, or for _emby when none is given. The record is looked up again by
    // its id instead of using the copy at hand, so a list opened later starts from what has been
    // stored since. The record must have been added before, as its id is dereferenced.
    std::unique_ptr<ViewListHolder> holder(const view_queries::ListSpec &spec, std::optional<EmbyServer> server = {})
    {
        return std::make_unique<ViewListHolder>(embyServerById(*server.value_or(_emby).id()), spec, nullptr,
                                                &_changes);
    }

    // Matches the end of the path, so "/Items" finds "/emby/Users/u-carol/Items" but not
    // "/emby/Users/u-carol/Items/Resume", and "/Genres" matches with or without the "/emby"
    // prefix. A full path works as well.
    QList<FakeRequest> requestsTo(const QString &pathEnd) const
    {
        QList<FakeRequest> found;
        for (const FakeRequest &r : _server.requests()) {
            if (r.path.endsWith(pathEnd))
                found << r;
        }
        return found;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_env.setUp());
        QVERIFY(_server.listen());
    }

    // Gives each test one fresh server record, a fixture back at its defaults (1000 items, no
    // delays, no failures) and an empty request log, so that request counts start from zero.
    void init()
    {
        removeAllServers();
        _server.clearRoutes();
        _server.clearRequests();
        _library = MediaLibraryFixture{};
        _library.install(_server);
        _emby = addServer(server(_server.baseUrl().toString()));
    }

    // ---- what each list asks

    void queries_data()
    {
        // List kinds travel as int and are cast back in queries(). Rows of the filtered kind
        // describe their list by filterJson and leave collectionType empty; the library tabs do
        // the reverse.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("collectionType");
        QTest::addColumn<QString>("filterJson");   // filtered lists
        QTest::addColumn<int>("userFilter");       // 0 none, 1 unplayed + favourites, 2 ratings, 3 year
        QTest::addColumn<bool>("jellyfin");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("expected");   // key=value
        QTest::addColumn<QStringList>("absent");     // keys

        const auto all = int(ListKind::all);
        // The base case: first page of 60, newest first. With no user filter set, the filter keys
        // must be missing altogether, not sent empty.
        QTest::newRow("all items of a film library")
            << all << "movies"
            << "" << 0 << false << "/emby/Users/u-carol/Items"
            << QStringList{"SortBy=DateCreated,SortName", "SortOrder=Descending", "ParentId=lib1",
                           "IncludeItemTypes=Movie", "Recursive=true", "Limit=60", "StartIndex=0"}
            << QStringList{"Filters", "OfficialRatings"};
        // The play state and the favourite mark share one Filters value, joined by a comma, while
        // genres and studios get keys of their own. A series library also has another default sort
        // than a film library.
        QTest::newRow("all items, unplayed favourites")
            << all << "tvshows"
            << "" << 1 << false << "/emby/Users/u-carol/Items"
            << QStringList{"SortBy=DateLastContentAdded,SortName", "Filters=IsUnplayed,IsFavorite",
                           "IncludeItemTypes=Series", "GenreIds=g1,g2", "StudioIds=s1"}
            << QStringList{};
        // Ratings are joined by "|", unlike the comma of the id lists, and leave Filters unset. An
        // empty collection type asks for four item types at once.
        QTest::newRow("all items, official ratings")
            << all << ""
            << "" << 2 << false << "/emby/Users/u-carol/Items"
            << QStringList{"OfficialRatings=PG-13|R", "IncludeItemTypes=Movie,Series,MusicVideo,Video"}
            << QStringList{"Filters"};
        QTest::newRow("all items, a year") << all << "movies"
                                           << "" << 3 << false << "/emby/Users/u-carol/Items"
                                           << QStringList{"Years=2019"} << QStringList{};
        QTest::newRow("live TV channels")
            << all << "livetv"
            << "" << 0 << false << "/emby/Users/u-carol/Items"
            << QStringList{"SortBy=DefaultChannelOrder,SortName", "IncludeItemTypes=TvChannel"} << QStringList{};
        // The folder tab shows one level of the library: it is not recursive, and it names no item
        // types, which would otherwise narrow what the level lists.
        QTest::newRow("folder tab")
            << int(ListKind::folder) << "movies"
            << "" << 0 << false << "/emby/Users/u-carol/Items"
            << QStringList{"SortBy=IsFolder,Filename", "SortOrder=Ascending", "Recursive=false", "ParentId=lib1"}
            << QStringList{"IncludeItemTypes"};
        QTest::newRow("collections tab")
            << int(ListKind::boxSet) << "movies"
            << "" << 0 << false << "/emby/Users/u-carol/Items"
            << QStringList{"SortBy=DateLastContentAdded,SortName", "IncludeItemTypes=BoxSet", "SortOrder=Descending"}
            << QStringList{};
        // The favourite mark belongs to the tab itself, as no user filter is set in this row.
        // SortName is expected twice: it is the main sort here and also the second key that the
        // other sorts carry.
        QTest::newRow("favourites tab of a series library")
            << int(ListKind::favorite) << "tvshows"
            << "" << 0 << false << "/emby/Users/u-carol/Items"
            << QStringList{"Filters=IsFavorite", "SortBy=SortName,SortName", "SortOrder=Descending",
                           "IncludeItemTypes=Movie,Series,MusicVideo,Video"}
            << QStringList{"GenreIds"};
        QTest::newRow("tag tab") << int(ListKind::tag) << "movies"
                                 << "" << 0 << false << "/emby/Users/u-carol/Items"
                                 << QStringList{"IncludeItemTypes=Tag", "SortBy=SortName", "ParentId=lib1"}
                                 << QStringList{};
        // Resume and genre tabs have addresses of their own instead of the user's item list, so
        // these two rows check the path as much as the keys.
        QTest::newRow("resume tab") << int(ListKind::resume) << "movies"
                                    << "" << 0 << false
                                    << "/emby/Users/u-carol/Items/Resume"
                                    << QStringList{"ParentId=lib1", "Limit=60", "MediaTypes=Video"} << QStringList{};
        QTest::newRow("genre tab") << int(ListKind::genre) << "movies"
                                   << "" << 0 << false << "/emby/Genres"
                                   << QStringList{"ParentId=lib1", "Limit=60",
                                                  "IncludeItemTypes=Movie,Series,MusicVideo,Video"}
                                   << QStringList{};
        const auto filtered = int(ListKind::filtered);
        // A null parentId means the whole server: ParentId must be missing from the query.
        QTest::newRow("genre opened from a detail page")
            << filtered << ""
            << R"({"type":2,"name":"Drama","id":"g7","parentId":null})" << 0 << false
            << "/emby/Users/u-carol/Items"
            << QStringList{"GenreIds=g7", "SortBy=DateCreated,SortName", "IncludeItemTypes=Movie,Series,Video"}
            << QStringList{"ParentId"};
        // The list's own tag t7 and the user's genres g1 and g2 have to appear in the same query;
        // setting a user filter must not displace what the list was opened for.
        QTest::newRow("tag of a library, user's genres kept, its tag fixed")
            << filtered << ""
            << R"({"type":1,"name":"Noir","id":"t7","parentId":"lib1"})" << 1 << false
            << "/emby/Users/u-carol/Items" << QStringList{"TagIds=t7", "ParentId=lib1", "GenreIds=g1,g2"}
            << QStringList{};
        // The folder's id is sent as ParentId, and as in the folder tab the query stays on one
        // level without item types. The default order is ascending by file name.
        QTest::newRow("folder list")
            << filtered << ""
            << R"({"type":3,"name":"Disc","id":"f1"})" << 0 << false << "/emby/Users/u-carol/Items"
            << QStringList{"ParentId=f1", "Recursive=false", "SortBy=Filename,SortName", "SortOrder=Ascending"}
            << QStringList{"IncludeItemTypes"};
        QTest::newRow("person's episodes")
            << filtered << ""
            << R"({"type":5,"name":"Ann","itemType":"Episode","peopleId":"p1"})" << 0 << false
            << "/emby/Users/u-carol/Items" << QStringList{"PersonIds=p1", "IncludeItemTypes=Episode"}
            << QStringList{"ParentId"};
        QTest::newRow("studio") << filtered << ""
                                << R"({"type":6,"name":"Acme","id":"s9"})" << 0 << false
                                << "/emby/Users/u-carol/Items" << QStringList{"StudioIds=s9"} << QStringList{};
        // The same filter JSON is used in this row and the next one. With an Emby record it is a
        // query for items of type Person; with a Jellyfin record it goes to the separate persons
        // address, without the "/emby" prefix and with a limit of 500.
        QTest::newRow("favourite persons on Emby")
            << filtered << ""
            << R"({"type":4,"name":"People","itemType":"Person"})" << 0 << false
            << "/emby/Users/u-carol/Items"
            << QStringList{"Filters=IsFavorite", "IncludeItemTypes=Person", "SortOrder=Ascending"} << QStringList{};
        QTest::newRow("favourite persons on Jellyfin")
            << filtered << ""
            << R"({"type":4,"name":"People","itemType":"Person"})" << 0 << true << "/Persons"
            << QStringList{"Limit=500", "SortBy=SortName", "Filters=IsFavorite"} << QStringList{};
    }

    // Builds the list a row describes, applies its user filter, and compares the single request of
    // one reload with the keys the row expects and those it forbids.
    void queries()
    {
        QFETCH(int, kind);
        QFETCH(QString, collectionType);
        QFETCH(QString, filterJson);
        QFETCH(int, userFilter);
        QFETCH(bool, jellyfin);
        QFETCH(QString, path);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);

        EmbyServer record = _emby;
        // The Jellyfin row replaces the server added by init(), so _emby no longer names a stored
        // record there and the list has to be opened with `record`.
        if (jellyfin) {
            removeAllServers();
            record = addServer(server(_server.baseUrl().toString(), "tok-emby", true));
        }
        const view_queries::ListSpec spec =
            ListKind(kind) == ListKind::filtered
            ? ViewListHolder::filtered(ViewFilter::fromJson(Json::parse(filterJson.toStdString())))
            : ViewListHolder::libraryTab(ListKind(kind), QStringLiteral("lib1"), collectionType);
        auto list = holder(spec, record);
        // 1 combines play state, favourite, genres and studios, 2 sets two ratings, and the
        // remaining value, 3, sets a year. With 0 setFilter() is not called at all.
        if (userFilter) {
            ViewFilterData filter;
            if (userFilter == 1) {
                filter.playState = ViewFilterPlayState::isUnplayed;
                filter.isFavorite = true;
                filter.genres = {entry("g1", "Drama"), entry("g2", "War")};
                filter.studios = {entry("s1", "Acme")};
            } else if (userFilter == 2) {
                filter.officialRatings = {entry("r1", "PG-13"), entry("r2", "R")};
            } else {
                filter.years = {entry("y1", "2019")};
            }
            list->setFilter(filter);
        }
        // setFilter() starts a reload of its own. This first refresh lets that pass, so that after
        // clearing the log the second refresh is the one request counted below.
        QCoro::waitFor(list->list()->refresh());
        _server.clearRequests();
        QCoro::waitFor(list->list()->refresh());

        const QList<FakeRequest> asked = requestsTo(path);
        QCOMPARE(asked.size(), 1);
        const FakeRequest &r = asked.first();
        // requestsTo() compares path ends, so "/Persons" would also accept "/emby/Persons"; this
        // checks the whole path.
        QCOMPARE(r.path, path);
        // "SortBy=DateCreated,SortName" is cut at the first "=" to get the key "SortBy". The key
        // is put back in front of the value received, so a failure prints the whole pair.
        for (const QString &pair : expected) {
            const QString key = pair.section(u'=', 0, 0);
            QCOMPARE(key + u'=' + r.queryItem(key), pair);
        }
        for (const QString &key : absent)
            QVERIFY2(!r.hasQueryItem(key), qPrintable(key));
        // Shows that the answer was also taken in, not just that the query was right.
        QVERIFY(!list->list()->state().items().isEmpty());
    }

    // The filter values: the library's with studios for the all-items tab; the whole server's
    // without studios for a filtered list.
    void filterValues_data()
    {
        QTest::addColumn<bool>("filteredList");
        QTest::newRow("all-items tab") << false;
        QTest::newRow("filtered list") << true;
    }

    void filterValues()
    {
        QFETCH(bool, filteredList);
        auto list = holder(filteredList ? ViewListHolder::filtered(ViewFilter::genre("Drama", "g1"))
                                        : ViewListHolder::libraryTab(ListKind::all, "lib1", "movies"));
        // The value lists may arrive after start() has ended, hence the retrying compares. The
        // fixture gives two values of each kind unless told otherwise.
        QCoro::waitFor(list->start());
        QTRY_COMPARE(list->filterValues()->state().officialRatings.size(), 2);
        QTRY_COMPARE(list->filterValues()->state().genres.size(), 2);
        QTRY_COMPARE(list->filterValues()->state().years.size(), 2);
        QTRY_COMPARE(list->filterValues()->state().tags.size(), 2);
        QCOMPARE(list->filterValues()->state().studios.size(), filteredList ? 0 : 2);
        // One compare covers both rows: the filtered list must not ask for studios at all, and the
        // tab must.
        QCOMPARE(requestsTo("/Studios").isEmpty(), filteredList);
        for (const QString &kind : {QStringLiteral("/Genres"), QStringLiteral("/Tags"), QStringLiteral("/Years"), QStringLiteral("/OfficialRatings")}) {
            const QList<FakeRequest> asked = requestsTo(kind);
            QVERIFY(!asked.isEmpty());
            // A value list may be fetched in several requests, so the scope is checked on each of
            // them.
            for (const FakeRequest &r : asked) {
                QCOMPARE(r.hasQueryItem("ParentId"), !filteredList);
                // With no library to limit them, the values are limited by item types instead.
                if (filteredList)
                    QCOMPARE(r.queryItem("IncludeItemTypes"), QStringLiteral("Movie,Series,MusicVideo"));
            }
        }
    }

    // ---- stale answers

    void twoQuickSortChangesShowTheLast_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("all-items tab") << int(ListKind::all);
        QTest::newRow("favourites tab") << int(ListKind::favorite);
    }

    // The answers are made to arrive in reverse order: the rating query is held for 400 ms while
    // the year query, sent after it, is answered at once. A list that took whatever came last
    // would end up with the rating items.
    void twoQuickSortChangesShowTheLast()
    {
        QFETCH(int, kind);
        auto list = holder(ViewListHolder::libraryTab(ListKind(kind), "lib1", "movies"));
        QCoro::waitFor(list->start());
        // The first change's answer comes last.
        _library.delayBySort["CommunityRating,SortName"] = 400;
        list->setSort(SortBy::communityRating, SortOrder::descending);
        list->setSort(SortBy::productionYear, SortOrder::ascending);
        QTRY_COMPARE(list->controller()->kind(), PagedListController::Kind::refreshSuccess);
        QTRY_VERIFY(!requestsTo("/Items").isEmpty());
        // Wait until the late answer has come too.
        QTest::qWait(600);
        const QStringList ids = idsOf(*list);
        // Sixty means one page: the late answer was neither put in place of the new items nor
        // appended to them, which would give 120.
        QCOMPARE(ids.size(), 60);
        // The prefix stops at the slash because the rest differs by row: the all-items tab has
        // "ProductionYear,SortName/:0", the favourites tab "ProductionYear,SortName/IsFavorite:0".
        for (const QString &id : ids)
            QVERIFY2(id.startsWith("ProductionYear,SortName/"), qPrintable(id));
        QCOMPARE(list->sortByName(), QStringLiteral("productionYear"));
    }

    // An older query that fails after a newer one started is neither shown nor reported.
    void supersededFailureIsSilent()
    {
        auto list = holder(ViewListHolder::libraryTab(ListKind::all, "lib1", "movies"));
        QCoro::waitFor(list->start());
        int reported = 0;
        // Counts what the list would report as an error; the superseded query must leave it at 0.
        list->list()->setErrorReporter([&reported](std::exception_ptr) { ++reported; });
        // The fixture delays failures as well, so the status 500 arrives about 300 ms later, when
        // the runtime query has already succeeded. The 500 ms wait below outlasts it.
        _library.delayBySort["CommunityRating,SortName"] = 300;
        _library.failBySort << "CommunityRating,SortName";
        list->setSort(SortBy::communityRating, SortOrder::descending);
        list->setSort(SortBy::runtime, SortOrder::descending);
        QTRY_COMPARE(list->controller()->kind(), PagedListController::Kind::refreshSuccess);
        QTest::qWait(500);
        QCOMPARE(reported, 0);
        QCOMPARE(list->controller()->kind(), PagedListController::Kind::refreshSuccess);
        QVERIFY(idsOf(*list).first().startsWith("Runtime,SortName/"));
    }

    // A page of the old query is still on its way when the filter changes. Its 60 items must not
    // be appended to the new list, although the sort is the same and only the filter tells the two
    // queries apart.
    void filterChangeMidPageShowsOnlyTheNewQuery()
    {
        auto list = holder(ViewListHolder::libraryTab(ListKind::all, "lib1", "movies"));
        QCoro::waitFor(list->start());
        QCOMPARE(list->list()->state().items().size(), 60);
        _library.delayByFilters[""] = 400;   // the next page of the old (unfiltered) query is slow
        // Kept as a task and not awaited yet, so that the filter changes while the page with
        // StartIndex=60 is being fetched.
        auto more = list->list()->loadMore();
        ViewFilterData filter;
        filter.playState = ViewFilterPlayState::isPlayed;
        _library.delayByFilters["IsPlayed"] = 0;
        list->setFilter(filter);
        // The superseded load must still come to an end: a caller waiting for it may not be left
        // hanging.
        QCoro::waitFor(std::move(more));
        QTRY_COMPARE(list->controller()->kind(), PagedListController::Kind::refreshSuccess);
        // Longer than the 400 ms delay, so the old page has been answered before the ids are
        // checked.
        QTest::qWait(600);
        const QStringList ids = idsOf(*list);
        QCOMPARE(ids.size(), 60);
        for (const QString &id : ids)
            QVERIFY2(id.contains("/IsPlayed:"), qPrintable(id));
        QCOMPARE(list->controller()->kind(), PagedListController::Kind::refreshSuccess);
    }

    // ---- paging at a page boundary

    void exactlySixtyItems()
    {
        // A full page of 60 does not show that it is the last one. The list has to ask once more
        // from index 60, where the fixture has max(0, min(60, 60 - 60)) = 0 items to give.
        _library.total = 60;
        auto list = holder(ViewListHolder::libraryTab(ListKind::all, "lib1", "movies"));
        QCoro::waitFor(list->start());
        QCOMPARE(list->list()->state().items().size(), 60);
        // The second round shows that an empty page does not close the list: loadMore() asks again
        // with the same start index, and the items stay at 60.
        for (int round = 0; round < 2; ++round) {
            _server.clearRequests();
            QCoro::waitFor(list->list()->loadMore());
            const QList<FakeRequest> asked = requestsTo("/Items");
            QCOMPARE(asked.size(), 1);
            QCOMPARE(asked.first().queryItem("StartIndex"), QStringLiteral("60"));
            QCOMPARE(asked.first().queryItem("Limit"), QStringLiteral("60"));
            QCOMPARE(list->list()->state().items().size(), 60);
        }
    }

    // A cached first page shows at once and the reload runs behind it; without one the reload
    // runs behind the full-page indicator.
    void startUsesTheCachedPage()
    {
        // A library no other test has cached.
        {
            // The inner block destroys this list before the next one opens, so the second can have
            // its early items from the cache but not from a living list.
            auto first = holder(ViewListHolder::libraryTab(ListKind::all, "libCached", "movies"));
            QSignalSpy fullPage(first.get(), &ViewListHolder::fullPageRefreshChanged);
            QCoro::waitFor(first->start());
            QCOMPARE(fullPage.size(), 2);   // on, then off
        }
        auto second = holder(ViewListHolder::libraryTab(ListKind::all, "libCached", "movies"));
        QSignalSpy fullPage(second.get(), &ViewListHolder::fullPageRefreshChanged);
        // Holds the reload back for 300 ms. In that time the 60 items can come from the cache
        // alone, and the controller must still say that it is refreshing.
        _library.delayBySort["DateCreated,SortName"] = 300;
        auto starting = second->start();
        QTRY_COMPARE(second->list()->state().items().size(), 60);   // from the cache
        QCOMPARE(second->controller()->kind(), PagedListController::Kind::refreshing);
        QCoro::waitFor(std::move(starting));
        // The spy was attached before start(), so zero signals means that the full-page indicator
        // was never switched on.
        QCOMPARE(fullPage.size(), 0);
        QCOMPARE(second->controller()->kind(), PagedListController::Kind::refreshSuccess);
    }

    // ---- item changes

    void playedMarkInEveryOpenListOfThatServer()
    {
        // A second record for the same address: its list gets exactly the same item ids as the
        // first server's, so the server id is what keeps the change out of it.
        const EmbyServer other = addServer(server(_server.baseUrl().toString(), "tok-2", false, 1));
        auto all = holder(ViewListHolder::libraryTab(ListKind::all, "lib1", "movies"));
        auto favourites = holder(ViewListHolder::libraryTab(ListKind::favorite, "lib1", "movies"));
        auto folders = holder(ViewListHolder::libraryTab(ListKind::folder, "lib1", "movies"));
        auto elsewhere = holder(ViewListHolder::libraryTab(ListKind::all, "lib1", "movies"), other);
        _library.delayBySort.clear();
        for (auto *h : {all.get(), favourites.get(), folders.get(), elsewhere.get()})
            QCoro::waitFor(h->start());

        const QString id = idsOf(*all).first();
        UserData played;
        played.played = true;
        // Every list built its ids from its own query; use one id present in the two same-query lists.
        _changes.send<UpdateItemPlayedEffect>(*_emby.id(), id, played);
        // Checked without waiting: the lists apply a change before send() returns.
        QVERIFY(all->list()->state().items().first().userData->played);
        QVERIFY(!elsewhere->list()->state().items().first().userData->played);   // another server
        // The folder tab does not follow item changes.
        const QString folderId = idsOf(*folders).first();
        // The folder list's own id is sent ("IsFolder,Filename/:0"), so the item stays unmarked
        // because the tab ignores the change and not because the id was unknown to it.
        _changes.send<UpdateItemPlayedEffect>(*_emby.id(), folderId, played);
        QVERIFY(!folders->list()->state().items().first().userData->played);
        const QString favouriteId = idsOf(*favourites).first();
        _changes.send<UpdateItemPlayedEffect>(*_emby.id(), favouriteId, played);
        QVERIFY(favourites->list()->state().items().first().userData->played);
    }

    // The same item gets two kinds of change. The played effect must pass without a trace, and the
    // favourite effect that follows must be applied.
    void collectionsFollowFavouritesOnly()
    {
        auto sets = holder(ViewListHolder::libraryTab(ListKind::boxSet, "lib1", "movies"));
        QCoro::waitFor(sets->start());
        const QString id = idsOf(*sets).first();
        UserData data;
        data.played = true;
        _changes.send<UpdateItemPlayedEffect>(*_emby.id(), id, data);
        QVERIFY(!sets->list()->state().items().first().userData->played);
        data.isFavorite = true;
        _changes.send<UpdateItemFavoriteEffect>(*_emby.id(), id, data);
        QVERIFY(sets->list()->state().items().first().userData->isFavorite);
    }

    // ---- saved choices

    void reopenedListsKeepTheirChoices_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("all-items tab") << int(ListKind::all);
        QTest::newRow("genre list") << int(ListKind::filtered);
    }

    // Changes sort, filter and cover type in one list, destroys it, and opens the same list again,
    // which can then know the choices only from the stored server record.
    void reopenedListsKeepTheirChoices()
    {
        QFETCH(int, kind);
        const auto spec = ListKind(kind) == ListKind::filtered
            ? ViewListHolder::filtered(ViewFilter::genre("Drama", "g1"))
            : ViewListHolder::libraryTab(ListKind::all, "lib1", "movies");
        {
            auto list = holder(spec);
            list->setSort(SortBy::productionYear, SortOrder::ascending);
            ViewFilterData filter;
            filter.playState = ViewFilterPlayState::isResumable;
            filter.years = {entry("y", "2019")};
            list->setFilter(filter);
            list->toggleCoverType();
        }
        // Saving may finish after the list is gone. The cover type was changed last, so its
        // appearance in the stored record is the sign to go on.
        QTRY_VERIFY(!embyServerById(*_emby.id()).viewCoverTypeList().isEmpty());
        auto reopened = holder(spec);
        QCOMPARE(reopened->sortByName(), QStringLiteral("productionYear"));
        QCOMPARE(reopened->sortOrderName(), QStringLiteral("ascending"));
        // One toggle from the default, primary, leads to backdrop. The layout follows from it: not
        // portrait, items 184 wide.
        QCOMPARE(reopened->coverType(), ViewCoverType::backdrop);
        QCOMPARE(reopened->spec().userFilter.playState, ViewFilterPlayState::isResumable);
        QCOMPARE(reopened->spec().userFilter.years.size(), 1);
        QCOMPARE(reopened->isPortrait(), false);
        QCOMPARE(reopened->itemWidth(), 184);

        // Another library (or another genre list key) starts from the defaults.
        auto fresh = holder(ViewListHolder::libraryTab(ListKind::all, "lib2", "movies"));
        // Choices are kept for each list separately: the same server and list kind with another
        // library id still shows the defaults.
        QCOMPARE(fresh->sortByName(), QStringLiteral("dateCreated"));
        QCOMPARE(fresh->coverType(), ViewCoverType::primary);
    }

    // ---- shuffle

    void shuffle_data()
    {
        QTest::addColumn<QString>("collectionType");
        QTest::addColumn<int>("playerType");
        QTest::addColumn<bool>("secondarySubtitles");
        QTest::addColumn<QStringList>("draw");   // key=value of the draw
        QTest::addColumn<QString>("played");     // id of the played item

        // Player type 0 hands the item to the player program, 1 opens the in-app player. A series
        // cannot be played itself, so one is drawn and an episode of it is fetched; films come as
        // a list of up to 100, of which the first is played.
        QTest::newRow("series library, player program")
            << "tvshows" << 0 << false
            << QStringList{"SortBy=Random", "Limit=1", "IncludeItemTypes=Series", "ParentId=lib1", "Recursive=true"}
            << "ep-1";
        QTest::newRow("film library, in-app player")
            << "movies" << 1 << true
            << QStringList{"SortBy=Random", "Limit=100", "IncludeItemTypes=Movie,MusicVideo,Video"} << "m-1";
    }

    void shuffle()
    {
        QFETCH(QString, collectionType);
        QFETCH(int, playerType);
        QFETCH(bool, secondarySubtitles);
        QFETCH(QStringList, draw);
        QFETCH(QString, played);

        // Covers the same path as the fixture's item route and has to take its place, since the
        // draw needs fixed ids. The item types asked for decide between the series and the films.
        _server.onRegex("GET", QRegularExpression("^/emby/Users/u-carol/Items$"), [](const FakeRequest &r) {
            const bool series = r.queryItem("IncludeItemTypes") == QStringLiteral("Series");
            return FakeResponse::json(series ? R"({"Items":[{"Id":"s-1","Name":"Show","Type":"Series"}],"TotalRecordCount":1})"
                                             : R"({"Items":[{"Id":"m-1","Name":"Film","Type":"Movie"},{"Id":"m-2","Name":"F2","Type":"Movie"}],"TotalRecordCount":2})");
        });
        _server.on("GET", "/emby/Shows/s-1/Episodes",
                   FakeResponse::json(R"({"Items":[{"Id":"ep-1","Name":"Pilot","Type":"Episode"}],"TotalRecordCount":9})"));

        ViewCubit view(embyServerById(*_emby.id()), collectionType);
        QList<QtPlaybackData> program;
        QList<QPair<QString, QVariant>> pushed;
        // The four functions in order: play in the player program, push a route, give the player
        // type, and say whether secondary subtitles are on. The first two record their calls, so
        // the test sees which way was taken and how often.
        view.setPlayer({[&](QtPlaybackData d) { program << d; },
                        [&](QString path, QVariant extra) { pushed << qMakePair(path, extra); },
                        [&] { return qint64(playerType); }, [&] { return secondarySubtitles; }});
        // Keeps each loading state in turn: the first change must switch loading on, and at the
        // end it must be off again.
        QList<bool> loading;
        connect(&view, &CubitBase::stateChanged, this, [&] { loading << view.state().isLoading; });
        QCoro::waitFor(view.shuffle("lib1"));

        const QList<FakeRequest> draws = requestsTo("/Items");
        QCOMPARE(draws.size(), 1);
        for (const QString &pair : draw) {
            const QString key = pair.section(u'=', 0, 0);
            QCOMPARE(key + u'=' + draws.first().queryItem(key), pair);
        }
        const QList<FakeRequest> episodes = requestsTo("/Episodes");
        QCOMPARE(episodes.size(), collectionType == "tvshows" ? 1 : 0);
        if (!episodes.isEmpty())
            QCOMPARE(episodes.first().queryItem("Limit"), QStringLiteral("1"));

        QVERIFY(loading.first());
        QVERIFY(!view.state().isLoading);
        if (playerType == 0) {
            QCOMPARE(program.size(), 1);
            QCOMPARE(pushed.size(), 0);
            QCOMPARE(program.first().item.id, played);
            // With secondary subtitles switched off the index is a fixed -1; switched on, it is
            // left unset. The in-app branch below expects the same.
            QCOMPARE(program.first().secondarySubtitleStreamIndex, secondarySubtitles ? std::nullopt : std::optional<qint64>(-1));
            QCOMPARE(program.first().embyServerId, *_emby.id());
        } else {
            QCOMPARE(program.size(), 0);
            QCOMPARE(pushed.size(), 1);
            QCOMPARE(pushed.first().first, QStringLiteral("/player"));
            // The route's extra is a list of two: the server id, then the playback data.
            const QVariantList extra = pushed.first().second.toList();
            QCOMPARE(extra.value(0).toLongLong(), *_emby.id());
            const PlaybackData data = extra.value(1).value<PlaybackData>();
            QCOMPARE(data.item.id, played);
            QCOMPARE(data.secondarySubtitleStreamIndex, secondarySubtitles ? std::nullopt : std::optional<qint64>(-1));
        }

        // The same draw again plays again.
        QCoro::waitFor(view.shuffle("lib1"));
        // The sum is used because a row fills just one of the two lists, depending on its player
        // type.
        QCOMPARE(program.size() + pushed.size(), 2);
    }

    void leavingMidDrawPlaysNothing_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("closed") << false;
        QTest::newRow("deleted") << true;
    }

    // Ends the cubit between the draw's request and its answer. The task must still finish,
    // without starting playback and without asking for an episode.
    void leavingMidDrawPlaysNothing()
    {
        QFETCH(bool, deleted);
        _server.on("GET", "/emby/Users/u-carol/Items",
                   FakeResponse::json(R"({"Items":[{"Id":"s-1","Name":"Show","Type":"Series"}],"TotalRecordCount":1})")
                       .withDelay(200));
        _server.on("GET", "/emby/Shows/s-1/Episodes",
                   FakeResponse::json(R"({"Items":[{"Id":"ep-1","Name":"Pilot","Type":"Episode"}],"TotalRecordCount":1})"));
        // Made with new so that one row can delete it while its own shuffle() is suspended.
        auto *view = new ViewCubit(embyServerById(*_emby.id()), "tvshows");
        int plays = 0;
        view->setPlayer({[&](QtPlaybackData) { ++plays; }, [&](QString, QVariant) { ++plays; }, [] { return qint64(0); },
                         [] { return false; }});
        auto drawing = view->shuffle("lib1");
        // Waits until the request has reached the server; with the answer held for 200 ms, the
        // cubit is then closed or deleted in the middle of the draw.
        QTRY_COMPARE(requestsTo("/Items").size(), 1);
        if (deleted) {
            delete view;
            // Makes the delete at the end harmless in this row; in the other row that one frees
            // the closed cubit.
            view = nullptr;
        } else {
            view->close();
        }
        QCoro::waitFor(std::move(drawing));
        // Leaves time for a playback or an episode request that might still follow the answer.
        QTest::qWait(300);
        QCOMPARE(plays, 0);
        QVERIFY(requestsTo("/Episodes").isEmpty());
        delete view;
    }

    // Live TV has three tabs and neither filter nor shuffle; a film library has seven.
    void tabsOfALibrary()
    {
        QCOMPARE(view_queries::libraryTabs("livetv"), (QList<ViewTab>{ViewTab::all, ViewTab::favorite, ViewTab::tag}));
        QCOMPARE(view_queries::libraryTabs("movies").size(), 7);
        QVERIFY(!view_queries::hasFilterAndShuffle("livetv"));
        QVERIFY(view_queries::hasFilterAndShuffle("tvshows"));
    }
};

// Runs with a QCoreApplication: the tests need an event loop for the network and the coroutines,
// but no windows.
QTEST_GUILESS_MAIN(TestLibraryLists)
#include "tst_library_lists.moc"
