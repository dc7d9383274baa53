// The collection and person loaders against the loopback fake server: the requests they make (all
// at once), the states they show, that a shown page never falls back to loading or failure, that
// a cache miss shows nothing, and that person lists loaded before the person item reach the page.

#include <QRegularExpression>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

#include "server_test_support.h"
#include "common/network/error_toast.h"
#include "fakehttpserver.h"
#include "pages/media_info/box_set_cubit.h"
#include "pages/media_info/people_cubit.h"

using namespace server_test;

namespace {

// Ids and names count from 1, so prefix "c" with count 2 gives ids "c1" and "c2", named "c 1" and
// "c 2". TotalRecordCount is the number of items in the body. The items carry no UserData, which
// the user data tests rely on.
QByteArray itemsBody(const QString &prefix, const QString &type, int count)
{
    QStringList items;
    for (int i = 1; i <= count; ++i)
        items << QStringLiteral(R"({"Id":"%1%2","Name":"%1 %2","Type":"%3"})").arg(prefix).arg(i).arg(type);
    return QStringLiteral(R"({"Items":[%1],"TotalRecordCount":%2})").arg(items.join(QLatin1Char(','))).arg(count).toUtf8();
}

// Goes by the position in the variant, so a reordered or added alternative in BoxSetState would
// still compile and give wrong names here.
QString kindOf(const BoxSetState &state)
{
    switch (state.index()) {
    case 0:
        return QStringLiteral("idle");
    case 1:
        return QStringLiteral("loading");
    case 2:
        return QStringLiteral("success");
    default:
        return QStringLiteral("failure");
    }
}

// This variant has no idle state: index 0 is already loading. A new PeopleCubit therefore starts
// as "loading", and its first load records no change to it.
QString kindOf(const PeopleState &state)
{
    switch (state.index()) {
    case 0:
        return QStringLiteral("loading");
    case 1:
        return QStringLiteral("success");
    default:
        return QStringLiteral("failure");
    }
}

// "movies/series/episodes" sizes of a shown person, "-" for a list not loaded.
QString listsOf(const PeopleSuccessState &state)
{
    // A list that was loaded but is empty gives "0", so it stays distinct from one that never
    // arrived.
    const auto size = [](const std::optional<QList<Item>> &list) {
        return list ? QString::number(list->size()) : QStringLiteral("-");
    };
    return size(state.movies) + QLatin1Char('/') + size(state.series) + QLatin1Char('/') + size(state.episodes);
}

}   // namespace

class TestMediaInfoLoaders : public QObject
{
    Q_OBJECT

    Environment _env;
    FakeHttpServer _server;
    EmbyServer _emby;
    QStringList _toasts;
    // The route handlers read both flags when a request comes in, so a test can break or mend the
    // server between two loads without registering routes again.
    bool _failItems = false;
    bool _failLists = false;
    QString _root;
    int _serial = 0;

    // Records changes only: the state the cubit has when watch is called is not in the list. The
    // type of state() picks the kindOf overload, so C must be the concrete cubit type. Both
    // arguments are captured by reference, and the list has to exist for as long as the cubit can
    // still emit.
    template <class C>
    void watch(C &cubit, QStringList &kinds)
    {
        connect(&cubit, &CubitBase::stateChanged, this, [&cubit, &kinds] { kinds << kindOf(cubit.state()); });
    }

    // Collection children and person works come from the same path. The query key tells them
    // apart: ParentId for the former, PersonIds for the latter.
    QList<FakeRequest> listRequests(const QString &key) const
    {
        QList<FakeRequest> found;
        for (const FakeRequest &request : _server.requestsTo(_root + QStringLiteral("/emby/Users/u-carol/Items")))
            if (request.hasQueryItem(key))
                found << request;
        return found;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_env.setUp());
        QVERIFY(_server.listen());
        // ToastUtil is shared by the whole process, so one connection serves the whole run and
        // init() empties the list between tests.
        connect(&ToastUtil::instance(), &ToastUtil::toastRequested, this,
                [this](const QString &text, ToastSeverity) { _toasts << text; });
    }

    void init()
    {
        removeAllServers();
        _server.clearRoutes();
        _server.clearRequests();
        _toasts.clear();
        _failItems = false;
        _failLists = false;
        // Each test (and row) has a server address of its own, so nothing is left in the response
        // cache from another.
        _root = QStringLiteral("/s%1").arg(++_serial);
        _emby = addServer(server(_server.baseUrl().toString() + _root));
        const QString root = _root;
        // The last part of the pattern takes exactly one path segment, so this route answers for
        // single items and leaves the list path, which ends in "Items", to the route below.
        _server.onRegex("GET", QRegularExpression(QStringLiteral("^%1/emby/Users/u-carol/Items/([^/]+)$").arg(root)),
                        [this](const FakeRequest &request) {
                            if (_failItems)
                                return FakeResponse::of(500, "item broken");
                            const QString id = request.path.section(QLatin1Char('/'), -1);
                            // The first letter of the id decides the type: "p1" is a Person,
                            // anything else, such as "bs1", a BoxSet. Ids in new tests have to
                            // keep to this.
                            const QString type = id.startsWith(QLatin1Char('p')) ? QStringLiteral("Person") : QStringLiteral("BoxSet");
                            return FakeResponse::json(QStringLiteral(R"({"Id":"%1","Name":"Name of %1","Type":"%2"})").arg(id, type).toUtf8());
                        });
        _server.on("GET", root + "/emby/Users/u-carol/Items", [this](const FakeRequest &request) {
            if (_failLists)
                return FakeResponse::of(500, "list broken");
            if (request.hasQueryItem(QStringLiteral("ParentId")))   // a server that ignores the limit
                return FakeResponse::json(itemsBody(QStringLiteral("c"), QStringLiteral("Movie"), 150));
            const QString type = request.queryItem(QStringLiteral("IncludeItemTypes"));
            // The three counts differ so that swapped lists show up: movies M1 and M2, series S1,
            // episodes E1 to E3, which listsOf writes as "2/1/3".
            const int count = type == QLatin1String("Movie") ? 2 : (type == QLatin1String("Series") ? 1 : 3);
            return FakeResponse::json(itemsBody(type.left(1), type, count));
        });
    }

    // ---- collection

    void collectionShowsAtMost100()
    {
        BoxSetCubit cubit(_emby);
        QStringList kinds;
        watch(cubit, kinds);
        // waitFor runs an event loop until the task is done, so network replies are handled and
        // the checks below see the final state.
        QCoro::waitFor(cubit.getData(QStringLiteral("bs1")));
        QCOMPARE(kinds, (QStringList{"loading", "success"}));
        const auto *shown = std::get_if<BoxSetSuccessState>(&cubit.state());
        QVERIFY(shown);
        QCOMPARE(shown->item.id, QStringLiteral("bs1"));
        // The server sent 150 children, so the cut to 100 is made on this side: c1 to c100 stay in
        // server order and c101 to c150 are dropped.
        QCOMPARE(shown->items.size(), 100);
        QCOMPARE(shown->items.first().id, QStringLiteral("c1"));
        QCOMPARE(shown->items.last().id, QStringLiteral("c100"));
        const QList<FakeRequest> children = listRequests(QStringLiteral("ParentId"));
        // One request, although the answer reports a total of 150: no further page is fetched.
        QCOMPARE(children.size(), 1);
        QCOMPARE(children.first().queryItem(QStringLiteral("ParentId")), QStringLiteral("bs1"));
        QCOMPARE(children.first().queryItem(QStringLiteral("Limit")), QStringLiteral("100"));
        QCOMPARE(children.first().queryItem(QStringLiteral("StartIndex")), QStringLiteral("0"));
        QCOMPARE(children.first().queryItem(QStringLiteral("Recursive")), QStringLiteral("false"));
        QCOMPARE(_toasts.size(), 0);
    }

    // What each load shows after a failure, depending on what was shown before it.
    void collectionFailures_data()
    {
        QTest::addColumn<int>("load");           // 0 getData, 1 refreshData, 2 getDataFromCache
        QTest::addColumn<bool>("cachedFirst");   // a cached page was shown before the load
        // The watcher is attached before the cached page is read, so the rows with a cached page
        // start with that page's "success". Nothing after it means the failing load changed no
        // state.
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<int>("toasts");

        QTest::newRow("network failure, nothing shown: failure and a toast")
            << 0 << false << QStringList{"loading", "failure"} << 1;
        QTest::newRow("network failure after a cached page: page kept, a toast")
            << 0 << true << QStringList{"success"} << 1;
        QTest::newRow("reload failure, nothing shown: failure, no toast")
            << 1 << false << QStringList{"loading", "failure"} << 0;
        QTest::newRow("reload failure after a cached page: page kept, no toast")
            << 1 << true << QStringList{"success"} << 0;
        QTest::newRow("cache miss: nothing") << 2 << false << QStringList{} << 0;
    }

    void collectionFailures()
    {
        QFETCH(int, load);
        QFETCH(bool, cachedFirst);
        QFETCH(QStringList, kinds);
        QFETCH(int, toasts);

        // A separate cubit fills the cache, so the watched one below still starts idle. Both use
        // the same server address, under which the cached answers are found.
        if (cachedFirst) {
            BoxSetCubit first(_emby);
            QCoro::waitFor(first.getData(QStringLiteral("bs1")));   // fills the cache
            QVERIFY(std::holds_alternative<BoxSetSuccessState>(first.state()));
        }
        BoxSetCubit cubit(_emby);
        QStringList seen;
        watch(cubit, seen);
        if (cachedFirst)
            QCoro::waitFor(cubit.getDataFromCache(QStringLiteral("bs1")));
        // Has to come after the cache is filled and read: set earlier, the first load would fail
        // and there would be no cached page to keep.
        _failItems = _failLists = true;
        const QString id = QStringLiteral("bs1");
        if (load == 0)
            QCoro::waitFor(cubit.getData(id));
        else if (load == 1)
            QCoro::waitFor(cubit.refreshData(id));
        else
            QCoro::waitFor(cubit.getDataFromCache(id));
        QCOMPARE(seen, kinds);
        QCOMPARE(_toasts.size(), toasts);
        // The kept page must still be whole. In the other rows the state is failure or idle, where
        // std::get would throw.
        if (cachedFirst)
            QCOMPARE(std::get<BoxSetSuccessState>(cubit.state()).items.size(), 100);
    }

    void collectionUserData()
    {
        BoxSetCubit cubit(_emby);
        QCoro::waitFor(cubit.getData(QStringLiteral("bs1")));
        UserData played;
        played.played = true;
        // An id that differs from the server's own by one stands for another server. The item id
        // matches, so only the server check can keep the change out.
        cubit.updateItemIfNeed(*_emby.id() + 1, QStringLiteral("c2"), played);   // another server
        QVERIFY(!std::get<BoxSetSuccessState>(cubit.state()).items.at(1).userData);
        cubit.updateItemIfNeed(*_emby.id(), QStringLiteral("c2"), played);
        // Ids count from 1 and the list from 0, so "c2" is at index 1. Its neighbour at index 0
        // must still have no user data.
        QCOMPARE(std::get<BoxSetSuccessState>(cubit.state()).items.at(1).userData, played);
        QVERIFY(!std::get<BoxSetSuccessState>(cubit.state()).items.at(0).userData);
    }

    // ---- person

    void personLists()
    {
        PeopleCubit cubit(_emby);
        QCoro::waitFor(cubit.getData(QStringLiteral("p1")));
        const auto *shown = std::get_if<PeopleSuccessState>(&cubit.state());
        QVERIFY(shown);
        QCOMPARE(shown->item.id, QStringLiteral("p1"));
        QCOMPARE(listsOf(*shown), QStringLiteral("2/1/3"));
        const QList<FakeRequest> lists = listRequests(QStringLiteral("PersonIds"));
        QCOMPARE(lists.size(), 3);
        QStringList types;
        for (const FakeRequest &request : lists) {
            types << request.queryItem(QStringLiteral("IncludeItemTypes"));
            QCOMPARE(request.queryItem(QStringLiteral("PersonIds")), QStringLiteral("p1"));
            QCOMPARE(request.queryItem(QStringLiteral("Limit")), QStringLiteral("20"));
            QCOMPARE(request.queryItem(QStringLiteral("StartIndex")), QStringLiteral("0"));
            QCOMPARE(request.queryItem(QStringLiteral("SortBy")), QStringLiteral("SortName"));
            QCOMPARE(request.queryItem(QStringLiteral("SortOrder")), QStringLiteral("Ascending"));
        }
        // The three requests are sent together and their order of arrival is not part of the
        // contract, so the types are compared in alphabetical order.
        types.sort();
        QCOMPARE(types, (QStringList{"Episode", "Movie", "Series"}));
    }

    // The person item fails while the lists succeed: the error view; on retry the item loads while
    // the lists fail, and the page shows the lists of the first load.
    void personFailsThenRetry()
    {
        PeopleCubit cubit(_emby);
        QStringList kinds;
        watch(cubit, kinds);
        _failItems = true;
        QCoro::waitFor(cubit.getData(QStringLiteral("p1")));
        // No "loading" comes first, because a new PeopleCubit is in that state already.
        QCOMPARE(kinds, QStringList{"failure"});
        QCOMPARE(_toasts.size(), 1);
        QVERIFY2(_toasts.first().contains(QStringLiteral("item broken")), qPrintable(_toasts.first()));

        _failItems = false;
        _failLists = true;
        kinds.clear();
        QCoro::waitFor(cubit.getData(QStringLiteral("p1")));
        // This time "loading" is recorded, since the retry starts from the failure state.
        QCOMPARE(kinds, (QStringList{"loading", "success"}));
        // The lists fail on the retry, so these counts must come from the first load: a failed
        // list request does not clear a list that arrived earlier.
        QCOMPARE(listsOf(std::get<PeopleSuccessState>(cubit.state())), QStringLiteral("2/1/3"));
        QCOMPARE(_toasts.size(), 1);   // failed lists are silent
    }

    void personFailureAfterCachedPage()
    {
        {
            PeopleCubit first(_emby);
            QCoro::waitFor(first.getData(QStringLiteral("p1")));   // fills the cache
        }
        PeopleCubit cubit(_emby);
        QStringList kinds;
        watch(cubit, kinds);
        QCoro::waitFor(cubit.getDataFromCache(QStringLiteral("p1")));
        QVERIFY(std::holds_alternative<PeopleSuccessState>(cubit.state()));
        // A copy, not a reference: a reference would compare the state with itself after the
        // failing load.
        const PeopleState cached = cubit.state();
        _failItems = _failLists = true;
        kinds.clear();
        QCoro::waitFor(cubit.getData(QStringLiteral("p1")));
        QCOMPARE(kinds, QStringList{});
        QVERIFY(cubit.state() == cached);
        // Four requests fail but one toast appears: the person item reports its failure, the three
        // lists do not.
        QCOMPARE(_toasts.size(), 1);
    }

    void personCacheMiss()
    {
        PeopleCubit cubit(_emby);
        QStringList kinds;
        watch(cubit, kinds);
        QCoro::waitFor(cubit.getDataFromCache(QStringLiteral("p9")));
        QCOMPARE(kinds, QStringList{});
        // Still the state the cubit started in, so a miss leaves the page waiting for a network
        // load instead of showing a failure.
        QVERIFY(std::holds_alternative<PeopleLoadingState>(cubit.state()));
        QCOMPARE(_toasts.size(), 0);
        // Reading from the cache must not fall through to the network. init() has cleared the
        // count, so a single request would show here.
        QCOMPARE(_server.requestCount(), 0);
    }

    void personUserData()
    {
        PeopleCubit cubit(_emby);
        QCoro::waitFor(cubit.getData(QStringLiteral("p1")));
        UserData favourite;
        favourite.isFavorite = true;
        cubit.updateItemIfNeed(*_emby.id(), QStringLiteral("M2"), favourite);
        const auto &shown = std::get<PeopleSuccessState>(cubit.state());
        QCOMPARE(shown.movies->at(1).userData, favourite);
        QVERIFY(!shown.movies->at(0).userData);
    }

    // ---- both

    // A load sends all its requests before any answer: with a server that never answers, every
    // request still arrives. A holder closed meanwhile shows nothing when the requests fail.
    void requestsAtOnce_data()
    {
        QTest::addColumn<bool>("person");
        QTest::addColumn<int>("requests");
        QTest::newRow("collection: item and children") << false << 2;
        QTest::newRow("person: item and three lists") << true << 4;
    }

    void requestsAtOnce()
    {
        QFETCH(bool, person);
        QFETCH(int, requests);
        // A server of its own, because it is destroyed in the middle of the test while _server has
        // to go on serving the others.
        auto silent = std::make_unique<FakeHttpServer>();
        QVERIFY(silent->listen());
        silent->setDefaultResponse(FakeResponse::noAnswer());
        const EmbyServer record = addServer(server(silent->baseUrl().toString(), QStringLiteral("tok"), false, 1));

        std::unique_ptr<CubitBase> cubit;
        // Holds the running task outside the branch that starts it. A QCoro task begins when
        // called and runs to its first wait, so the requests go out while the test carries on.
        std::optional<QCoro::Task<void>> loading;
        QStringList kinds;
        if (person) {
            // The concrete pointer is needed for watch and getData. The unique_ptr owns the
            // object, as CubitBase.
            auto *people = new PeopleCubit(record);
            cubit.reset(people);
            watch(*people, kinds);
            loading = people->getData(QStringLiteral("p1"));
        } else {
            auto *boxSet = new BoxSetCubit(record);
            cubit.reset(boxSet);
            watch(*boxSet, kinds);
            loading = boxSet->getData(QStringLiteral("bs1"));
        }
        // If a load waited for one answer before sending the next request, the count would stop
        // short and this would time out after 20 seconds.
        QVERIFY(silent->waitForRequests(requests, 20000));
        QCOMPARE(silent->requestCount(), requests);
        // Closing comes before the connections drop. The other way round, the failures would reach
        // an open cubit and could show a failure state and a toast.
        cubit->close();
        silent.reset();   // the connections drop: every request fails
        // The load must finish before the cubit is destroyed at the end of the test, since the
        // coroutine still works on it.
        QCoro::waitFor(std::move(*loading));
        // The collection's "loading" was recorded before the close. The person page was loading
        // from the start, so it records nothing.
        QCOMPARE(kinds, person ? QStringList{} : QStringList{"loading"});
        QCOMPARE(_toasts.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestMediaInfoLoaders)
#include "tst_media_info_loaders.moc"
