// The password, library and statistics holders against the loopback fake server: a mismatch sends
// nothing; a change POSTs CurrentPw, NewPw and ResetPassword and stores the password into the
// record as the list holds it then; libraries follow the stored order; counts show the cached
// answer first, ignore a late cached one, and keep quiet about a cache miss.

#include <QSignalSpy>
#include <QTest>

#include "server_test_support.h"
#include "common/network/error_toast.h"
#include "fakehttpserver.h"
#include "l10n/locale.h"
#include "pages/server/server_account_cubits.h"
#include "s.h"

using namespace server_test;

namespace {
// The name is derived from the id, so library("a") is called "Library a"; the order test compares
// ids alone.
Item library(const QString &id)
{
    Item item;
    item.id = id;
    item.name = QStringLiteral("Library ") + id;
    return item;
}
// Reduces the items to their ids in list order, so a wrong order shows up as a plain string list
// difference in QCOMPARE.
QStringList ids(const QList<Item> &items)
{
    QStringList list;
    for (const Item &item : items)
        list << item.id;
    return list;
}
}   // namespace

class TestServerAccount : public QObject
{
    Q_OBJECT

private:
    Environment _env;
    FakeHttpServer _http;
    // Added afresh by init() for each test. Tests that change the record read it back through
    // embyServerById() or the repository instead of relying on this member.
    EmbyServer _server;

    // The films the response cache holds for the server's counts; -1 when none.
    qint64 cachedMovieCount()
    {
        // Reading with cacheOnly lets the polling loops below watch the cache without asking the
        // fake server. A miss gives -1, which equals none of the counts waited for, so the loop
        // goes on.
        const auto cached = run(Repository::getLibraryCounts(_server, CacheMode::cacheOnly));
        return cached.ok() ? cached.value->movieCount : -1;
    }

private slots:
    void initTestCase()
    {
        S::load(Locale::english());
        QVERIFY(_env.setUp());
        QVERIFY(_http.listen());
    }

    void init()
    {
        // Leftover servers, routes and requests would falsify the counts checked by the next test.
        // The 404 default makes a call to an unregistered path fail visibly. The server is added
        // last, with the address the fake server got from listen() in initTestCase().
        removeAllServers();
        _http.clearRoutes();
        _http.clearRequests();
        _http.setDefaultResponse(FakeResponse::notFound());
        _server = addServer(server(_http.baseUrl().toString()));
    }

    void mismatchSendsNothing()
    {
        ServerUpdatePasswordCubit cubit;
        cubit.confirm(*_server.id(), QStringLiteral("pw-carol"), QStringLiteral("a"), QStringLiteral("b"));
        QCOMPARE(cubit.mismatchError(), QStringLiteral("Passwords do not match"));
        // A request would be sent from the event loop, so checking at once could pass merely
        // because nothing had run yet. The wait gives a wrongly started request time to arrive.
        QTest::qWait(100);
        QCOMPARE(_http.requests().size(), 0);
        QVERIFY(!cubit.running());
    }

    void successStoresIntoTheCurrentRecord()
    {
        // The path carries the user id of the test account, so a request for another user would
        // fall to the 404 default and succeeded() would not fire.
        _http.on("POST", "/emby/Users/u-carol/Password", FakeResponse::of(204));
        const EmbyServer whenMenuOpened = _server;
        // Changed while the dialog was open.
        runVoid(EmbyServerCubit::instance().updateRemark(_server, QStringLiteral("attic")));

        // The remark was changed just above, before the password is confirmed. Writing back a
        // record captured earlier would lose "attic", which the last check of this test detects.
        ServerUpdatePasswordCubit cubit;
        QSignalSpy succeeded(&cubit, &ServerUpdatePasswordCubit::succeeded);
        QSignalSpy toasts(&ToastUtil::instance(), &ToastUtil::toastRequested);
        // New password and repetition are both empty: they match, so the change goes ahead and
        // clears the password.
        cubit.confirm(*whenMenuOpened.id(), QStringLiteral("pw-carol"), QString(), QString());
        QVERIFY2(succeeded.wait(20000), "the change was not confirmed");
        QCOMPARE(_http.requests().size(), 1);
        const QJsonObject body = _http.requests().first().jsonObject();
        QCOMPARE(body.value("CurrentPw").toString(), QStringLiteral("pw-carol"));
        // A missing key also reads as an empty string, so its presence has to be checked
        // separately from its value.
        QVERIFY(body.contains("NewPw"));
        QCOMPARE(body.value("NewPw").toString(), QString());
        // Compared as a JSON value because toBool() would also give false for a missing key; an
        // undefined value does not equal false.
        QCOMPARE(body.value("ResetPassword"), QJsonValue(false));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(), QStringLiteral("Password Updated Successfully"));
        // The list is polled because its update need not be finished when succeeded() arrives.
        QTRY_VERIFY2_WITH_TIMEOUT(embyServerById(*_server.id()).password().isEmpty(), "the new password is not in the list", 20000);
        const auto stored = run(Repository::getServerList());
        QCOMPARE(stored.value->first().password(), QString());
        QCOMPARE(stored.value->first().remark(), QStringLiteral("attic"));
    }

    void refusedKeepsThePassword()
    {
        _http.on("POST", "/emby/Users/u-carol/Password", FakeResponse::text("Invalid password", 500));
        ServerUpdatePasswordCubit cubit;
        QSignalSpy toasts(&ToastUtil::instance(), &ToastUtil::toastRequested);
        // Awaited directly, without the confirm() step, so the returned result can be examined.
        const auto ok = run(cubit.updatePassword(_server, QStringLiteral("x"), QStringLiteral("new")));
        // A refusal by the server is not a failed task: the result is ok and carries false.
        // Callers must look at both levels.
        QVERIFY(ok.ok());
        QVERIFY(!*ok.value);
        QCOMPARE(toasts.size(), 1);
        QVERIFY(!cubit.running());
        const auto stored = run(Repository::getServerList());
        QCOMPARE(stored.value->first().password(), QStringLiteral("pw-carol"));
    }

    void libraryOrder_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("server order") << QStringList() << QStringList{"a", "b", "c"};
        // c and a come first as ordered; b is absent from the order and is appended, giving c, a,
        // b.
        QTest::newRow("user order, new library last") << QStringList{"c", "a"} << QStringList{"c", "a", "b"};
        // x matches no library and leaves no gap; b leads, then a and c follow in server order.
        QTest::newRow("unknown ids ignored") << QStringList{"x", "b"} << QStringList{"b", "a", "c"};
    }
    void libraryOrder()
    {
        QFETCH(QStringList, order);
        QFETCH(QStringList, shown);
        const QList<Item> libs{library("a"), library("b"), library("c")};
        QCOMPARE(ids(LibraryManageCubit::ordered(libs, order)), shown);
    }

    void libraryDropSendsTheShownList()
    {
        _http.on("GET", "/emby/Users/u-carol/Views",
                 FakeResponse::json(R"({"Items":[{"Id":"a","Name":"A"},{"Id":"b","Name":"B"},{"Id":"c","Name":"C"}],"TotalRecordCount":3})"));
        EmbyServer::Fields f = embyServerById(*_server.id()).fields();
        f.libraryOrderIndexList = {QStringLiteral("c"), QStringLiteral("a")};
        // The record is saved past the list holder, so the list has to be reloaded before
        // embyServerById() can show the new order.
        QVERIFY(run(Repository::saveServer(EmbyServer(f))).ok());
        runVoid(EmbyServerCubit::instance().getServerList());

        LibraryManageCubit cubit(*_server.id());
        runVoid(cubit.getLibraryList());
        QCOMPARE(cubit.rows().size(), 3);
        // The stored order c, a plus the unlisted b gives c, a, b on screen.
        QCOMPARE(cubit.rows().at(0).id, QStringLiteral("c"));
        cubit.moveLibrary(0, 2);   // c to the end of what is shown: a, b, c
        // The stored order had two ids; after the move it holds all three, since what is saved is
        // the complete list as shown, including b.
        QTRY_COMPARE_WITH_TIMEOUT(embyServerById(*_server.id()).libraryOrderIndexList(),
                                  (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}), 20000);
        cubit.toggleVisible(QStringLiteral("b"));
        // Row 1 is b after the move to a, b, c.
        QTRY_VERIFY2_WITH_TIMEOUT(cubit.rows().at(1).hidden, "the library is not shown hidden", 20000);
        QCOMPARE(cubit.rows().size(), 3);   // hidden libraries stay listed
    }

    void countsCacheMissIsSilent()
    {
        _http.on("GET", "/emby/Items/Counts",
                 FakeResponse::json(R"({"MovieCount":3,"SeriesCount":2,"EpisodeCount":40})"));
        // Another test may have cached counts for the same address; without clearing, there would
        // be no miss to test.
        ResponseCacheManager::instance().clearCache();
        LibraryStatisticsCubit cubit(*_server.id());
        QSignalSpy toasts(&ToastUtil::instance(), &ToastUtil::toastRequested);
        runVoid(cubit.getLibraryCounts());
        QCOMPARE(toasts.size(), 0);
        QCOMPARE(cubit.movieCount(), 3);
        QCOMPARE(cubit.episodeCount(), 40);
    }

    void lateCachedAnswerIsIgnored()
    {
        _http.on("GET", "/emby/Items/Counts",
                 FakeResponse::json(R"({"MovieCount":5,"SeriesCount":1,"EpisodeCount":9})"));
        LibraryStatisticsCubit cubit(*_server.id());
        // The network answer comes first and sets the count to 5.
        runVoid(cubit._getLibraryCounts(_server, CacheMode::networkOnlyAndUpdate));
        // The answer is cached after the call returns; an earlier test's entry of the same address
        // may be there already, so the wait is for this one's value.
        QTRY_COMPARE_WITH_TIMEOUT(cachedMovieCount(), qint64(5), 20000);   // stored
        QSignalSpy changes(&cubit, &CubitBase::stateChanged);
        runVoid(cubit._getLibraryCounts(_server, CacheMode::cacheOnly));
        // The cached value is 5 as well, so the count alone could not tell whether the answer was
        // applied. The absence of a state change does.
        QCOMPARE(changes.size(), 0);
        QCOMPARE(cubit.movieCount(), 5);
    }

    void offlineShowsCachedCountsAndToasts()
    {
        _http.on("GET", "/emby/Items/Counts",
                 FakeResponse::json(R"({"MovieCount":7,"SeriesCount":1,"EpisodeCount":2})"));
        {
            // The inner scope destroys this holder, so the 7 seen later can reach the second one
            // only through the cache.
            LibraryStatisticsCubit first(*_server.id());
            runVoid(first.getLibraryCounts());
        }
        // Storing finishes after the call returns. Switching the route to 503 before the entry
        // exists would leave nothing to show offline.
        QTRY_COMPARE_WITH_TIMEOUT(cachedMovieCount(), qint64(7), 20000);
        _http.on("GET", "/emby/Items/Counts", FakeResponse::of(503));
        LibraryStatisticsCubit cubit(*_server.id());
        QSignalSpy toasts(&ToastUtil::instance(), &ToastUtil::toastRequested);
        runVoid(cubit.getLibraryCounts());
        QCOMPARE(cubit.movieCount(), 7);
        // The cached counts stay on display while the failed network request reports itself
        // exactly once.
        QCOMPARE(toasts.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestServerAccount)
#include "tst_server_account.moc"
