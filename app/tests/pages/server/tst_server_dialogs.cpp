// Adding and editing a server against loopback fake servers: an Emby one and a Jellyfin one that
// has no "/emby" routes (404). Each login stores one row with the address as typed (scheme and
// host in lower case), a second Login while one runs stores nothing more, and a refused login
// toasts the server's text and stores nothing.

#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

#include "server_test_support.h"
#include "common/network/error_toast.h"
#include "fakehttpserver.h"
#include "l10n/locale.h"
#include "pages/server/server_add_cubit.h"
#include "s.h"

using namespace server_test;

namespace {

// A login server with a switchable flavour. Set jellyfin and prefix before install(), which builds
// the route paths from them. The handlers keep a pointer to this object, so it must stay in place
// while its routes are in use.
struct FakeLoginServer
{
    FakeHttpServer http;
    bool jellyfin = false;
    QString prefix;   // a reverse proxy's path, in its letter case
    // Counts accepted logins only; refused ones return before the increment.
    int logins = 0;

    void install()
    {
        // Routes of an earlier flavour or prefix must go first, or a Jellyfin run would still find
        // the "/emby" paths of an Emby one.
        http.clearRoutes();
        http.setDefaultResponse(FakeResponse::notFound());
        // With the prefix "/Media", Emby answers below "/Media/emby" and Jellyfin below "/Media";
        // anything else gets the 404.
        const QString p = prefix + (jellyfin ? QString() : QStringLiteral("/emby"));
        http.on("GET", p + "/System/Info/Public", [this](const FakeRequest &) {
            return jellyfin
                ? FakeResponse::json(R"({"ServerName":"Jelly","Version":"12.0.0","ProductName":"Jellyfin Server"})")
                : FakeResponse::json(R"({"ServerName":"Embyland","Version":"4.8.10.0","ProductName":"Emby Server"})");
        });
        http.on("POST", p + "/Users/AuthenticateByName", [this](const FakeRequest &r) {
            const QJsonObject body = r.jsonObject();
            // The password must arrive under both keys, Pw and Password; a body lacking either is
            // refused like a wrong password.
            if (body.value("Username").toString() != "carol" || body.value("Pw").toString() != "pw-carol"
                || body.value("Password").toString() != "pw-carol")
                return FakeResponse::text("Invalid username or password entered.", 401);
            ++logins;
            // The 50 ms delay keeps the login in flight for a moment, so a second attempt or a
            // closing dialog can meet it while it runs.
            return FakeResponse::json(
                       R"({"User":{"Name":"carol","Id":"u-carol","PrimaryImageTag":"av"},"AccessToken":"tok-1"})")
                .withDelay(50);
        });
    }
};

QList<EmbyServer> storedServers()
{
    // A result without a value becomes an empty list, so callers can compare sizes without
    // checking for it first.
    const auto list = run(Repository::getServerList());
    return list.value.value_or(QList<EmbyServer>());
}

}   // namespace

class TestServerDialogs : public QObject
{
    Q_OBJECT

private:
    Environment _env;
    FakeLoginServer _fake;

private slots:
    void initTestCase()
    {
        S::load(Locale::english());
        QVERIFY(_env.setUp());
        QVERIFY(_fake.http.listen());
    }

    void init()
    {
        removeAllServers();
        // Only the counter and the request log are reset here. Flavour, prefix and routes carry
        // over, so each test that logs in sets them and calls install() itself.
        _fake.logins = 0;
        _fake.http.clearRequests();
    }

    void usernameRequired()
    {
        QCOMPARE(ServerAddCubit::usernameError(QString()), QStringLiteral("Please enter the username"));
        // Only an empty name is refused; a single blank is accepted, so the text is not trimmed
        // first.
        QCOMPARE(ServerAddCubit::usernameError(QStringLiteral(" ")), QString());
    }

    void addStoresOneRow_data()
    {
        QTest::addColumn<bool>("jellyfin");
        QTest::newRow("emby") << false;
        QTest::newRow("jellyfin without /emby") << true;
    }
    void addStoresOneRow()
    {
        QFETCH(bool, jellyfin);
        _fake.jellyfin = jellyfin;
        // The mixed-case path reveals any lower-casing of the whole address, since the fake routes
        // are registered in this spelling.
        _fake.prefix = QStringLiteral("/Media");
        _fake.install();
        addServer(server(QStringLiteral("http://other.invalid")));   // the new one comes after it

        // As typed: upper-case host, a proxy path in its own letter case.
        const QString typed = _fake.http.baseUrl().toString().replace(QStringLiteral("127.0.0.1"), QStringLiteral("LOCALHOST"))
            + QStringLiteral("/Media");
        ServerAddCubit cubit;
        // Connected before the login starts, so the change to running is counted as well.
        QSignalSpy running(&cubit, &ServerAddCubit::stateChanged);
        // No existing record is passed, which makes this an addition rather than an edit.
        const auto id = run(cubit.loginServer(QString(), std::nullopt, QStringLiteral("pw-carol"), typed,
                                              QStringLiteral("carol")));
        // Two levels are checked: the task itself succeeded, and it carries an id. A refused login
        // passes the first and fails the second.
        QVERIFY2(id.ok() && id.value->has_value(), "the login must give the stored id");
        QVERIFY(!cubit.running());
        // One change when the login starts and one when it ends.
        QCOMPARE(running.size(), 2);

        const QList<EmbyServer> stored = storedServers();
        QCOMPARE(stored.size(), 2);
        const EmbyServer added = embyServerById(**id.value);
        // The expected address is the typed one in lower case with its path put back, so LOCALHOST
        // turns into localhost while /Media stays.
        QCOMPARE(added.serverUrl(), typed.toLower().replace(QStringLiteral("/media"), QStringLiteral("/Media")));
        QVERIFY(added.serverUrl().endsWith(QStringLiteral("/Media")));
        QCOMPARE(added.isJellyfin(), jellyfin);
        QCOMPARE(added.serverName(), jellyfin ? QStringLiteral("Jelly") : QStringLiteral("Embyland"));
        // The server added first takes position 0, so the new one gets 1.
        QCOMPARE(added.orderIndex(), 1);
        // The "?" tells an absent name from an empty one: an empty name must be stored as an empty
        // string.
        QCOMPARE(added.displayName().value_or(QStringLiteral("?")), QString());
        QCOMPARE(added.avatarTag().value_or(QString()), QStringLiteral("av"));
        QCOMPARE(added.authenticate().accessToken, QStringLiteral("tok-1"));
        QVERIFY(added.isActive());

        // The stored address works again (the path was not lower-cased).
        auto again = run(Repository::getServerPublicInfo(added.serverUrl()));
        QVERIFY(again.ok());
    }

    void doubleLoginStoresOne()
    {
        _fake.jellyfin = false;
        _fake.prefix.clear();
        _fake.install();
        ServerAddCubit cubit;
        QSignalSpy finished(&cubit, &ServerAddCubit::finished);
        const QString url = _fake.http.baseUrl().toString();
        // The id -1 stands for no existing server, so a new row is stored.
        cubit.login(QStringLiteral("Home"), -1, QStringLiteral("pw-carol"), url, QStringLiteral("carol"));
        // The running state must be set before login() returns. The second call follows at once,
        // and this state is what can hold it back.
        QVERIFY(cubit.running());
        cubit.login(QStringLiteral("Home"), -1, QStringLiteral("pw-carol"), url, QStringLiteral("carol"));
        QVERIFY(finished.wait(10000));
        // Well beyond the server's 50 ms delay, so a second login that slipped through would show
        // in the counts below.
        QTest::qWait(200);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(_fake.logins, 1);
        QCOMPARE(storedServers().size(), 1);
        QCOMPARE(storedServers().first().displayName().value_or(QString()), QStringLiteral("Home"));
    }

    // The dialog closed while its login ran: the server is still stored, nothing reaches the caller.
    void closedDuringLoginStillStores()
    {
        _fake.jellyfin = false;
        _fake.prefix.clear();
        _fake.install();
        // Created on the heap so that it can be destroyed while its login is still waiting for the
        // answer.
        auto *cubit = new ServerAddCubit;
        cubit->login(QString(), -1, QStringLiteral("pw-carol"), _fake.http.baseUrl().toString(), QStringLiteral("carol"));
        cubit->close();
        delete cubit;
        // With the holder gone there is no signal left to wait for, so the shared server list is
        // polled instead.
        QTRY_COMPARE(EmbyServerCubit::instance().state().servers->size(), 1);
        QCOMPARE(storedServers().size(), 1);
    }

    void wrongPasswordToastsAndStoresNothing()
    {
        _fake.jellyfin = true;
        _fake.prefix.clear();
        _fake.install();
        QSignalSpy toasts(&ToastUtil::instance(), &ToastUtil::toastRequested);
        ServerAddCubit cubit;
        const auto id = run(cubit.loginServer(QString(), std::nullopt, QStringLiteral("wrong"),
                                              _fake.http.baseUrl().toString(), QStringLiteral("carol")));
        // A refusal is a successful task with an empty id, not an error.
        QVERIFY(id.ok());
        QVERIFY(!id.value->has_value());
        QVERIFY(!cubit.running());
        QCOMPARE(storedServers().size(), 0);
        QCOMPARE(toasts.size(), 1);
        // Only containment is required, so the toast may put its own words around the server's
        // text.
        QVERIFY2(toasts.at(0).at(0).toString().contains(QStringLiteral("Invalid username or password entered.")),
                 qPrintable(toasts.at(0).at(0).toString()));
    }

    // Editing replaces the login fields, keeps every other field and marks the server active.
    void editKeepsOtherFields()
    {
        _fake.jellyfin = false;
        _fake.prefix.clear();
        _fake.install();
        // Remark, icon and hidden libraries get distinctive values so that losing any of them
        // shows, and the record starts inactive so that its activation can be seen.
        EmbyServer::Fields f = server(QStringLiteral("http://old.invalid")).fields();
        f.remark = QStringLiteral("attic");
        f.iconUrl = QStringLiteral("http://icons/x.png");
        f.isActive = false;
        f.hideLibraryList = {QStringLiteral("lib1")};
        f.orderIndex = 0;
        const EmbyServer old = addServer(EmbyServer(f));
        ServerAddCubit cubit;
        const auto id = run(cubit.loginServer(QStringLiteral("Renamed"), old, QStringLiteral("pw-carol"),
                                              _fake.http.baseUrl().toString(), QStringLiteral("carol")));
        QVERIFY(id.ok() && id.value->has_value());
        // The same id together with a single row proves that the record was updated in place, not
        // added again.
        QCOMPARE(**id.value, *old.id());
        QCOMPARE(storedServers().size(), 1);
        const EmbyServer edited = embyServerById(*old.id());
        QCOMPARE(edited.displayName().value_or(QString()), QStringLiteral("Renamed"));
        QCOMPARE(edited.serverUrl(), _fake.http.baseUrl().toString());
        QCOMPARE(edited.remark(), QStringLiteral("attic"));
        QCOMPARE(edited.iconUrl().value_or(QString()), QStringLiteral("http://icons/x.png"));
        QCOMPARE(edited.hideLibraryList(), QStringList{QStringLiteral("lib1")});
        QVERIFY(edited.isActive());
        // The server's name is taken from the new address during the edit, not kept from the old
        // record.
        QCOMPARE(edited.serverName(), QStringLiteral("Embyland"));
    }
};

QTEST_GUILESS_MAIN(TestServerDialogs)
#include "tst_server_dialogs.moc"
