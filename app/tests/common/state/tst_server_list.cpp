// The server list holder on a real database file: the login check at start (with the new login
// of the token refresh step against a fake server), the rules that decide what it writes, the
// user's changes, and the one-time strm migration.

#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include "common/global/app_config_cubit.h"
#include "common/network/recovery_interceptors.h"
#include "common/state/shared_completion.h"
#include "fakehttpserver.h"
#include "server_test_support.h"

using namespace server_test;
using namespace std::chrono_literals;

namespace {

// The user goes through the same JSON parsing as a server answer. The id is fixed at u-carol, so
// two users built here differ in name alone. The name is put into the JSON text as it is, so it
// must not hold quotes or backslashes.
User userNamed(const QString &name)
{
    return User::fromJson(json::parse(QStringLiteral(R"({"Name":"%1","Id":"u-carol"})").arg(name).toUtf8()));
}

// The names keep the order of the list, so comparing the result checks the order of the servers as
// well as which ones are there.
QStringList names(const QList<EmbyServer> &servers)
{
    QStringList list;
    for (const EmbyServer &s : servers)
        list << s.serverName();
    return list;
}

QList<qint64> orders(const QList<EmbyServer> &servers)
{
    QList<qint64> list;
    for (const EmbyServer &s : servers)
        list << s.orderIndex();
    return list;
}

// Reads the rows from the database rather than the state of a cubit, so a test can tell a change
// that was written from one that is only held in memory. A select that fails gives an empty list.
// Tests that depend on the row order sort the result themselves.
QList<EmbyServer> stored()
{
    Result<QList<EmbyServer>> r = run(AppDatabase::instance()->selectAll());
    return r.value.value_or(QList<EmbyServer>());
}

// Takes the fields of a prepared server, changes the name and the active flag, and builds a new
// server from them. The tests of the login check set their own user fetcher, so the address on
// port 1 is a mere placeholder there.
EmbyServer named(const QString &name, qint64 order, bool active = true)
{
    EmbyServer::Fields f = server(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("tok-old"), false, order).fields();
    f.serverName = name;
    f.isActive = active;
    return EmbyServer(f);
}

}   // namespace

// Qt Test runs the private slots in the order they are declared, and the last test depends on
// that. Some tests use the shared EmbyServerCubit::instance(), whose state outlives a test. Those
// that replace the user fetcher create a cubit of their own, so the replacement ends with the
// test.
class TestServerList : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so the environment set up once serves all the tests; the
    // last one also puts its settings below this path.
    Environment _env;

private slots:
    // Qt Test calls this once before the tests, and runs none of them if the check here fails.
    void initTestCase() { QVERIFY(_env.setUp()); }

    // Called before each test and before each row of a data table, so none of them starts with
    // servers left by the one before.
    void init() { removeAllServers(); }

    // At start a server whose token has expired answers 401; the token refresh step logs in once
    // with the stored password, and the row ends active with the new token.
    void startupLoginCheckLogsInAgain()
    {
        FakeHttpServer fake;
        QVERIFY(fake.listen());
        int logins = 0;
        fake.on("GET", "/emby/System/Info/Public", FakeResponse::json(R"({"ServerName":"Emby","Version":"4.8.0"})"));
        // A login with another password gets 401 and is not counted. The counter therefore holds
        // successful logins, while the request list of the fake server holds the attempts too.
        // Both must be 1 at the end, which rules out a failed try before the good one.
        fake.on("POST", "/emby/Users/AuthenticateByName", [&](const FakeRequest &r) {
            if (r.jsonObject().value("Pw").toString() != "pw-carol")
                return FakeResponse::of(401);
            ++logins;
            return FakeResponse::json(R"({"User":{"Name":"carol","Id":"u-carol","PrimaryImageTag":"av2"},"AccessToken":"tok-new"})");
        });
        // Only the new token is accepted. The stored tok-expired gets 401 here, which is what sets
        // off the login, and the repeated request passes with tok-new.
        fake.on("GET", "/emby/Users/u-carol", [](const FakeRequest &r) {
            return r.queryItem("X-Emby-Token") == "tok-new"
                ? FakeResponse::json(R"({"Name":"carol","Id":"u-carol","PrimaryImageTag":"av2"})")
                : FakeResponse::of(401);
        });
        const QString address = fake.baseUrl().toString();
        // The row must be in the database before init(), which loads the list from there.
        QVERIFY(run(Repository::saveServer(server(address, QStringLiteral("tok-expired")))).ok());

        EmbyServerCubit &cubit = EmbyServerCubit::instance();
        QVERIFY(runVoid(cubit.init()).ok());
        // The login check may still be running when init() returns, so the state is polled until
        // the new token shows up, for ten seconds at most.
        QTRY_VERIFY_WITH_TIMEOUT(cubit.state().servers && cubit.state().servers->size() == 1
                                     && cubit.state().servers->first().authenticate().accessToken == "tok-new",
                                 10000);
        QTRY_VERIFY(cubit.state().servers->first().isActive());
        // Without this pause a second login or a late write could come after the checks below and
        // go unnoticed.
        QTest::qWait(200);   // nothing further may arrive
        QCOMPARE(logins, 1);
        const EmbyServer row = stored().first();
        QVERIFY(row.isActive());
        QCOMPARE(row.authenticate().accessToken, QStringLiteral("tok-new"));
        QCOMPARE(row.avatarTag(), std::optional<QString>("av2"));
        // The password has to survive the rewrite of the row, as the next expired token needs it
        // for another login.
        QCOMPARE(row.password(), QStringLiteral("pw-carol"));
        QCOMPARE(fake.requestsTo("/emby/Users/AuthenticateByName").size(), 1);
    }

    // The rows pair the stored active flag with the outcome of the user request. A write is due
    // only when the outcome differs from the row: an active server with user carol that answers
    // carol changes nothing, while the same answer for an inactive server flips the flag and is
    // stored.
    void loginCheckDecides_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("answer");   // user name, or empty for no answer
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("activeAfter");
        QTest::newRow("active, same user: nothing") << true << "carol" << false << true;
        QTest::newRow("active, changed user: stored") << true << "Carol B." << true << true;
        QTest::newRow("inactive, same user: stored active") << false << "carol" << true << true;
        QTest::newRow("active, no answer: stored inactive") << true << "" << true << false;
        QTest::newRow("inactive, no answer: nothing") << false << "" << false << false;
    }

    // Runs one pass over a single stored server with a fetcher that answers at once, then compares
    // the number of state changes, the row and the state with the table.
    void loginCheckDecides()
    {
        QFETCH(bool, active);
        QFETCH(QString, answer);
        QFETCH(bool, written);
        QFETCH(bool, activeAfter);
        QVERIFY(run(Repository::saveServer(named(QStringLiteral("A"), 0, active))).ok());
        EmbyServerCubit cubit;
        cubit.setUserInfoFetcher([answer](EmbyServer, bool) -> QCoro::Task<User> {
            // The co_return below makes this lambda a coroutine, so the exception is kept in the
            // task and reaches the code that awaits it, not the code that makes the call.
            if (answer.isEmpty())
                throw std::runtime_error("no answer");
            co_return userNamed(answer);
        });
        QVERIFY(runVoid(cubit.getServerList()).ok());
        // Created after the list is loaded, so the state change of the load is not counted.
        QSignalSpy changes(&cubit, &CubitBase::stateChanged);
        QVERIFY(runVoid(cubit.initUserInfo(*cubit.state().servers)).ok());
        QCOMPARE(changes.size(), written ? 1 : 0);
        const EmbyServer row = stored().first();
        QCOMPARE(row.isActive(), activeAfter);
        // State and database must agree in all cases, including those where nothing is written.
        QCOMPARE(cubit.state().servers->first(), row);
        // Without an answer there is no new user to compare; only the active flag matters then.
        if (!answer.isEmpty()) {
            QCOMPARE(row.authenticate().user.name, answer);
            QCOMPARE(row.authenticate().accessToken, QStringLiteral("tok-old"));   // the token is kept
        }
    }

    // Two passes in quick succession: the answers of the first are dropped.
    void laterPassWins()
    {
        QVERIFY(run(Repository::saveServer(named(QStringLiteral("A"), 0))).ok());
        EmbyServerCubit cubit;
        int calls = 0;
        cubit.setUserInfoFetcher([&calls](EmbyServer, bool) -> QCoro::Task<User> {
            // The number is taken before the first suspension. Both calls share the counter, but
            // each keeps its own number in its coroutine while it sleeps.
            const int call = ++calls;
            // The first call sleeps longer, so its answer comes after that of the second pass. If
            // it were not dropped, it would overwrite the newer name.
            co_await QCoro::sleepFor(call == 1 ? 300ms : 20ms);
            co_return userNamed(call == 1 ? QStringLiteral("first") : QStringLiteral("second"));
        });
        QVERIFY(runVoid(cubit.getServerList()).ok());
        const QList<EmbyServer> list = *cubit.state().servers;
        // A QCoro task starts running when it is called, not when it is awaited, so both passes
        // are under way before either is waited for.
        auto first = cubit.initUserInfo(list);
        auto second = cubit.initUserInfo(list);
        QVERIFY(runVoid(std::move(second)).ok());
        // The first pass has to be finished too before the checks, otherwise its late answer could
        // not show any effect yet.
        QVERIFY(runVoid(std::move(first)).ok());
        QCOMPARE(stored().first().authenticate().user.name, QStringLiteral("second"));
        QCOMPARE(cubit.state().servers->first().authenticate().user.name, QStringLiteral("second"));
    }

    // A long list (a restored backup of many servers): the users of at most sixteen servers are
    // asked for at a time, each server once; the others wait for a free place.
    void loginCheckOfManyServersAsksAFewAtATime()
    {
        // Forty servers are well above the limit of sixteen, so 24 must wait for a place.
        QList<EmbyServer> many;
        for (int i = 0; i < 40; ++i)
            many << named(QStringLiteral("S%1").arg(i), i);
        QVERIFY(runVoid(Repository::replaceServers(many)).ok());
        EmbyServerCubit cubit;
        // While the gate is closed no call can finish, which holds the pass at its limit for as
        // long as the test needs. The shared pointers let the fetcher and the test look at the
        // same gate and counters.
        auto gate = std::make_shared<SharedCompletion>();
        auto asked = std::make_shared<QStringList>();
        auto running = std::make_shared<int>(0);
        auto most = std::make_shared<int>(0);
        cubit.setUserInfoFetcher([gate, asked, running, most](EmbyServer server, bool) -> QCoro::Task<User> {
            // Recorded before any suspension, so the list shows the order in which the calls were
            // started.
            asked->append(server.serverName());
            *most = std::max(*most, ++*running);
            // Calls started after the gate opened must not wait: the signal has already been sent
            // and would not come again, so the pass would hang.
            if (!gate->isFinished())
                co_await qCoro(gate.get(), &SharedCompletion::finished);
            --*running;
            co_return userNamed(QStringLiteral("carol"));
        });
        QVERIFY(runVoid(cubit.getServerList()).ok());
        auto pass = cubit.initUserInfo(*cubit.state().servers);
        // The pass ran up to its first suspension inside the call above, so the count can be read
        // without an event loop turn. It stands at 16 with all of them held at the gate.
        QCOMPARE(asked->size(), 16);
        QCOMPARE(asked->first(), QStringLiteral("S0"));
        gate->finish();
        QVERIFY(runVoid(std::move(pass)).ok());
        // The highest number seen at once over the whole pass, so the 24 later calls did not
        // exceed the limit either.
        QCOMPARE(*most, 16);
        QCOMPARE(asked->size(), 40);
        // Forty calls with forty different names mean that no server was asked for twice and none
        // was left out.
        QCOMPARE(QSet<QString>(asked->cbegin(), asked->cend()).size(), 40);
    }

    // The server is deleted while its user request is still open. The answer carries a changed
    // name, which for a server still in the list would lead to a write, so an empty table shows
    // that the pass noticed the deletion.
    void deletedServerIsNotWrittenBack()
    {
        QVERIFY(run(Repository::saveServer(named(QStringLiteral("A"), 0))).ok());
        EmbyServerCubit cubit;
        cubit.setUserInfoFetcher([](EmbyServer, bool) -> QCoro::Task<User> {
            co_await QCoro::sleepFor(200ms);
            co_return userNamed(QStringLiteral("changed"));
        });
        QVERIFY(runVoid(cubit.getServerList()).ok());
        // The pass is started but not awaited, so the deletion falls within the 200 ms the answer
        // takes.
        auto pass = cubit.initUserInfo(*cubit.state().servers);
        QVERIFY(runVoid(cubit.deleteServer(cubit.state().servers->first())).ok());
        QVERIFY(runVoid(std::move(pass)).ok());
        QVERIFY(stored().isEmpty());
        QVERIFY(cubit.state().servers->isEmpty());
    }

    // The stored numbers 5, 0 and 2 belong to C, A and B. Loading sorts by them, giving A, B, C,
    // and then closes the gaps, so B goes from 2 to 1 and C from 5 to 2, in the state and in the
    // rows.
    void loadRenumbersTheOrder()
    {
        for (const auto &[name, order] : {std::pair{"C", 5}, std::pair{"A", 0}, std::pair{"B", 2}})
            QVERIFY(run(Repository::saveServer(named(QString::fromLatin1(name), order))).ok());
        QVERIFY(runVoid(EmbyServerCubit::instance().getServerList()).ok());
        QCOMPARE(names(*EmbyServerCubit::instance().state().servers), (QStringList{"A", "B", "C"}));
        QCOMPARE(orders(*EmbyServerCubit::instance().state().servers), (QList<qint64>{0, 1, 2}));
        QList<EmbyServer> rows = stored();
        // Sorted by name, so the check does not depend on the order in which the select returns
        // the rows.
        std::sort(rows.begin(), rows.end(), [](auto &a, auto &b) { return a.serverName() < b.serverName(); });
        QCOMPARE(orders(rows), (QList<qint64>{0, 1, 2}));
    }

    // Despite its name the operation moves one server and shifts those between. Taking A, B, C
    // from 2 to 0 gives C, A, B; an exchange of the two places would give C, B, A.
    void swap_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("last to first") << 2 << 0 << QStringList{"C", "A", "B"};
        QTest::newRow("first to last") << 0 << 2 << QStringList{"B", "C", "A"};
        QTest::newRow("same place") << 1 << 1 << QStringList{"A", "B", "C"};
    }

    void swap()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, expected);
        for (int i = 0; i < 3; ++i)
            addServer(named(QString(QChar('A' + i)), i));
        EmbyServerCubit &cubit = EmbyServerCubit::instance();
        QVERIFY(runVoid(cubit.swap(from, to)).ok());
        QCOMPARE(names(*cubit.state().servers), expected);
        QCOMPARE(orders(*cubit.state().servers), (QList<qint64>{0, 1, 2}));
        QList<EmbyServer> rows = stored();
        // Sorting by the stored number and then comparing names proves that the new order was
        // written, not just shown in the state.
        std::sort(rows.begin(), rows.end(), [](auto &a, auto &b) { return a.orderIndex() < b.orderIndex(); });
        QCOMPARE(names(rows), expected);
    }

    // The server s is a value that does not follow the cubit, so it is read again by its id after
    // a change, before it is checked or passed to the next call.
    void libraryAndViewChoices()
    {
        EmbyServerCubit &cubit = EmbyServerCubit::instance();
        EmbyServer s = addServer(named(QStringLiteral("A"), 0));

        QVERIFY(runVoid(cubit.toggleLibraryVisible(s, "lib1")).ok());
        s = embyServerById(*s.id());
        QCOMPARE(s.hideLibraryList(), QStringList{"lib1"});
        // The second call with the same library takes it off the hidden list again.
        QVERIFY(runVoid(cubit.toggleLibraryVisible(s, "lib1")).ok());
        s = embyServerById(*s.id());
        QVERIFY(s.hideLibraryList().isEmpty());

        QVERIFY(runVoid(cubit.updateViewCoverType(s, "lib1", ViewTab::resume, ViewCoverType::primary)).ok());
        s = embyServerById(*s.id());
        QVERIFY(runVoid(cubit.updateViewCoverType(s, "lib1", ViewTab::all, ViewCoverType::backdrop)).ok());
        s = embyServerById(*s.id());
        // Both tabs belong to lib1 and share one entry. The second update must add to the map of
        // that entry, keeping the resume choice, and not append another entry or replace the
        // first.
        QCOMPARE(s.viewCoverTypeList().size(), 1);
        QCOMPARE(s.viewCoverTypeList().first().coverTypeData.value(ViewTab::resume), ViewCoverType::primary);
        QCOMPARE(s.viewCoverTypeList().first().coverTypeData.value(ViewTab::all), ViewCoverType::backdrop);
        QCOMPARE(stored().first().viewCoverTypeList(), s.viewCoverTypeList());

        const QList<Item> libraries{Item::fromJson(json::parse(R"({"Id":"l1","Name":"1","Type":"Folder"})")),
                                    Item::fromJson(json::parse(R"({"Id":"l2","Name":"2","Type":"Folder"})")),
                                    Item::fromJson(json::parse(R"({"Id":"l3","Name":"3","Type":"Folder"})"))};
        // Moving place 2 to 0 turns l1, l2, l3 into l3, l1, l2. The server had no order of its own
        // before, so the full list of ids is stored from the libraries passed in.
        QVERIFY(runVoid(cubit.swapLibrary(s, libraries, 2, 0)).ok());
        s = embyServerById(*s.id());
        QCOMPARE(s.libraryOrderIndexList(), (QStringList{"l3", "l1", "l2"}));
        // Restoring empties the stored order rather than writing the default order out.
        QVERIFY(runVoid(cubit.restoreLibraryOrderAndVisible(s)).ok());
        QVERIFY(stored().first().libraryOrderIndexList().isEmpty());
    }

    // An operation on a server that was deleted meanwhile stores its change but neither brings the
    // server back into the list nor drops another.
    void changeOfAServerGoneFromTheList()
    {
        // The copy a is taken before the deletion and still carries the id, as an operation begun
        // earlier would.
        EmbyServerCubit &cubit = EmbyServerCubit::instance();
        const EmbyServer a = addServer(named(QStringLiteral("A"), 0));
        addServer(named(QStringLiteral("B"), 1));
        QVERIFY(runVoid(cubit.deleteServer(a)).ok());
        QVERIFY(runVoid(cubit.toggleStrmDirectLinkPlay(a)).ok());
        QCOMPARE(names(*cubit.state().servers), QStringList{"B"});
    }

    // Covers the look-ups with a known id, an unknown id and no id at all. Some report a missing
    // server as nullopt and others throw ServerLookupError, so a caller has to know which kind it
    // uses.
    void lookUps()
    {
        const EmbyServer a = addServer(named(QStringLiteral("A"), 0));
        CurrentEmbyServerCubit current(a.id());
        CurrentEmbyServerCubit none(std::nullopt);
        QCOMPARE(embyServer(&current), a);
        QCOMPARE(embyServerId(&current), *a.id());
        QCOMPARE(embyServerMaybe(nullptr), std::nullopt);
        QCOMPARE(embyServerMaybe(&none), std::nullopt);
        // This one throws on a null cubit although its name ends in Maybe, unlike embyServerMaybe,
        // which gives nullopt.
        QVERIFY_THROWS_EXCEPTION(ServerLookupError, embyServerIdMaybe(nullptr));
        QVERIFY_THROWS_EXCEPTION(ServerLookupError, embyServerId(&none));
        // The table holds a single server here, so its id plus 100 belongs to none.
        QVERIFY_THROWS_EXCEPTION(ServerLookupError, embyServerById(*a.id() + 100));
        QCOMPARE(embyServerByIdMaybe(*a.id() + 100), std::nullopt);
        QCOMPARE(embyServerByIdMaybe(std::nullopt), std::nullopt);
        // The id 999 is not in the list, so the choice falls on the server that is there; with an
        // empty list there is nothing to choose.
        QCOMPARE(CurrentEmbyServerCubit::shellInitialId(EmbyServerCubit::instance().state().servers, 999), a.id());
        QCOMPARE(CurrentEmbyServerCubit::shellInitialId(QList<EmbyServer>(), 999), std::nullopt);
    }

    // With failover on, requests go to the main address until the failover step has settled the
    // server; then to the address it chose.
    void failoverChoiceTakesEffectOnceSettled()
    {
        EmbyServer::Fields f = named(QStringLiteral("A"), 0).fields();
        f.serverUrl = QStringLiteral("http://127.0.0.1:1");
        // The two addresses differ only in the port, 1 for the main address and 2 for the route,
        // so the result of serverBase tells which was taken.
        f.serverRoutingList = {ServerRouting{QStringLiteral("r1"), QStringLiteral("http://127.0.0.1:2"), std::nullopt}};
        f.selectedServerRoutingId = QStringLiteral("r1");
        f.enableFailover = true;
        const EmbyServer s = addServer(EmbyServer(f));
        // The route r1 is already selected, yet the main address is used because the server is not
        // settled.
        QCOMPARE(Repository::serverBase(s), QStringLiteral("http://127.0.0.1:1"));
        HttpUtil::instance().failoverInterceptor().registry().settle(*s.id());
        QVERIFY(EmbyServerCubit::finishFailoverServers().contains(*s.id()));
        QCOMPARE(Repository::serverBase(s), QStringLiteral("http://127.0.0.1:2"));
        // The failover step records the address that answered through the server list.
        QVERIFY(runVoid(HttpUtil::instance().failoverInterceptor().registry().updateSelectedServerRouting(s, std::nullopt)).ok());
        // A choice of nullopt is stored as an empty routing id, and with that serverBase goes back
        // to the main address even though the server stays settled.
        QCOMPARE(embyServerById(*s.id()).selectedServerRoutingId(), QString());
        QCOMPARE(stored().first().selectedServerRoutingId(), QString());
        QCOMPARE(Repository::serverBase(s), QStringLiteral("http://127.0.0.1:1"));
    }

    // The restore replaces every server or none.
    void replaceServersKeepsOldRowsOnFailure()
    {
        addServer(named(QStringLiteral("Old"), 0));
        // The trigger lets New pass and refuses Broken, so the failure comes partway through the
        // restore. In SQLite, ABORT undoes only the statement that failed; for Old to remain and
        // New to be absent, the whole replacement has to be rolled back.
        QVERIFY(runVoid(AppDatabase::instance()->execute(QStringLiteral(
                            "CREATE TRIGGER refuse_restore BEFORE INSERT ON emby_servers WHEN NEW.server_name = 'Broken' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END;")))
                    .ok());
        QVERIFY(!runVoid(Repository::replaceServers({named("New", 0), named("Broken", 1)})).ok());
        QCOMPARE(names(stored()), QStringList{"Old"});
        // The database is shared by the tests, so the trigger must not stay behind.
        QVERIFY(runVoid(AppDatabase::instance()->execute(QStringLiteral("DROP TRIGGER refuse_restore"))).ok());
    }

    // Runs last: it sets the application settings up.
    void strmMigrationRunsOnce()
    {
        addServer(named(QStringLiteral("A"), 0));
        addServer(named(QStringLiteral("B"), 1));
        EmbyServerCubit &cubit = EmbyServerCubit::instance();
        const QString key = QString::fromLatin1(EmbyServerCubit::migrateStrmDirectLinkPlayKey);

        // Setting off (no settings holder yet): the flag is stored, no server changes.
        QVERIFY(run(StorageUtil::remove(key)).ok());
        QVERIFY(runVoid(cubit._migrationStrmDirectLinkPlay()).ok());
        // The outer optional says that the read gave a result, the inner one whether a value is
        // stored under the key.
        QCOMPARE(run(StorageUtil::getBool(key)).value, std::optional<std::optional<bool>>(true));
        for (const EmbyServer &s : stored())
            QVERIFY(!s.strmDirectLinkPlay());

        // Setting on: every server gains the flag, once.
        const Result<AppConfigCubit *> config = run(AppConfigCubit::init(_env.path() + "/support"));
        QVERIFY(config.ok());
        AppConfig settings = (*config.value)->state();
        settings.strmDirectLinkPlay = true;
        QVERIFY(run((*config.value)->replace(settings)).ok());
        // The first run stored the flag although it changed no server, so it has to be cleared
        // again before the run with the setting on.
        QVERIFY(run(StorageUtil::remove(key)).ok());

        // A write that fails leaves the migration to be done again at the next start.
        QVERIFY(runVoid(AppDatabase::instance()->execute(QStringLiteral(
                            "CREATE TRIGGER refuse_update BEFORE UPDATE ON emby_servers BEGIN SELECT RAISE(ABORT, 'disk full'); END;")))
                    .ok());
        QVERIFY(!runVoid(cubit._migrationStrmDirectLinkPlay()).ok());
        // The read itself succeeded but found no value, so the next start will try again.
        QCOMPARE(run(StorageUtil::getBool(key)).value.value(), std::optional<bool>());
        QVERIFY(runVoid(AppDatabase::instance()->execute(QStringLiteral("DROP TRIGGER refuse_update"))).ok());

        QVERIFY(runVoid(cubit._migrationStrmDirectLinkPlay()).ok());
        QCOMPARE(run(StorageUtil::getBool(key)).value, std::optional<std::optional<bool>>(true));
        for (const EmbyServer &s : stored())
            QVERIFY(s.strmDirectLinkPlay());
        // The list in memory has to gain the flag along with the rows, or the running application
        // would go on with the old value.
        for (const EmbyServer &s : *cubit.state().servers)
            QVERIFY(s.strmDirectLinkPlay());

        // Never again, whatever the setting says later.
        QVERIFY(runVoid(cubit.toggleStrmDirectLinkPlay(cubit.state().servers->first())).ok());
        QVERIFY(runVoid(cubit._migrationStrmDirectLinkPlay()).ok());
        QVERIFY(!stored().first().strmDirectLinkPlay());
    }
};

// Starts the tests with a QCoreApplication and no GUI. The event loop is still needed, as the
// timers, the signals awaited and the fake server depend on it.
QTEST_GUILESS_MAIN(TestServerList)
#include "tst_server_list.moc"
