// The Trakt client against a loopback fake Trakt service: the login through the deep-link entry,
// the stored login, the renewal at start, the 401 and 429 handling of the Trakt step, the history
// bodies and the history updates, and the lock that orders them.
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "common/global/deep_links.h"
#include "common/global/storage_util.h"
#include "common/network/error_toast.h"
#include "common/network/http_util.h"
#include "common/state/trakt_cubit.h"
#include "common/trakt/async_lock.h"
#include "common/trakt/trakt_repository.h"
#include "models/local/data_protection.h"
#include "trakt_test_support.h"

using namespace trakt_test;

namespace {

// The preference entry that holds the login. The tests read and write it directly, and init()
// removes it, so a login left by one test is not seen by the next.
const QString key = QString::fromLatin1(TraktCubit::traktConfigKey);

// A createdAt of 0 stands for the current time, so a creation time of 0 itself cannot be asked
// for. With the default lifetime of 7776000 seconds (90 days) the login is far above the two-hour
// limit below which a holder renews at start, so tests that pass just the two tokens see no
// renewal of their own making.
TraktConfig loginWith(const QString &access, const QString &refresh, qint64 createdAt = 0,
                      qint64 expiresIn = 7776000, const QString &user = QStringLiteral("alice"))
{
    if (createdAt == 0)
        createdAt = QDateTime::currentSecsSinceEpoch();
    return TraktConfig{TraktToken{access, refresh, expiresIn, createdAt}, TraktSettings{TraktUser{user}}};
}

// Gives the raw preference text, still in its protected form, or nullopt when nothing is stored.
// waitFor() runs a nested event loop until the task ends, which lets plain test functions use the
// asynchronous storage.
std::optional<QString> storedValue()
{
    return QCoro::waitFor(StorageUtil::getString(key));
}

// Reads through the holder's own loader, so the value is opened and parsed as at an app start.
// Text that cannot be opened or parsed gives nullopt, which is not the same as nothing being
// stored: storedValue() tells the two apart.
std::optional<TraktConfig> readBack()
{
    return QCoro::waitFor(TraktCubit::_getTraktConfig());
}

// Writes the text as it is. A caller that wants a protected login has to pass it through
// DataProtection::protect() first, which lets storedLogin() plant plain and broken values as well.
void store(const QString &value)
{
    QCoro::waitFor(StorageUtil::putString(key, value));
}

using Outcome = std::variant<QList<TraktHistory>, HttpError>;

// Turns the two ways a history call can end into one value, so that a test can look at the list or
// at the HttpError after waitFor() returns. An exception of another type is not caught and still
// reaches the caller.
QCoro::Task<Outcome> captureHistory()
{
    std::optional<HttpError> failure;
    try {
        QList<TraktHistory> history = co_await TraktRepository::getTraktHistory(QStringLiteral("movies"));
        co_return Outcome(std::move(history));
    } catch (const HttpError &e) {
        // The error is copied out because the exception object does not outlive the handler. The
        // return below can rely on the copy being there: the try block either returns by itself or
        // ends up here.
        failure = e;
    }
    co_return Outcome(std::move(*failure));
}

Item itemFrom(const QByteArray &jsonText)
{
    return Item::fromJson(json::parse(jsonText));
}

}   // namespace

// The tests share one fake server, one temporary directory and the process-wide singletons of the
// app, and init() puts these back before each test. A test usually sets the server's routes, makes
// a holder with makeCubit(), drives it, and then checks the recorded requests, the holder's state
// and the stored preference. The static TraktRepository calls send the token of the holder the
// test has made, so that holder must stay alive during the call. Qt Test runs the slots in the
// order of their declaration, which the last test depends on.
class TestTraktClient : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    // Listens once for the whole run. Routes and recorded requests are cleared between tests, so a
    // count of requests covers the current test.
    FakeHttpServer _server;
    // Pages the holders asked to open, in order. The login tests take the state parameter from the
    // first one.
    QList<QUrl> _opened;

    // A holder as the app makes it, with the browser replaced by a recorder.
    std::unique_ptr<TraktCubit> makeCubit(std::optional<TraktConfig> config)
    {
        auto cubit = std::make_unique<TraktCubit>(std::move(config));
        // The recorder answers true, which tells the holder that the page was opened, so a started
        // login goes on to wait for its link. It captures the test object, which outlives the
        // holders made in the tests.
        cubit->setUrlOpener([this](const QUrl &url) {
            _opened.append(url);
            return true;
        });
        // Takes the place of the user setting for history updates.
        // updateHistoryNeedsLoginAndSetting() replaces it with one that answers false.
        cubit->setEnabledCheck([] { return true; });
        return cubit;
    }

    // The code exchange and the renewal both post to this path, so a test that must tell them
    // apart looks at grant_type in the body.
    QList<FakeRequest> tokenRequests() const { return _server.requestsTo(QStringLiteral("/oauth/token")); }

private slots:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        QVERIFY(_server.listen());
        // The storage and the key directory are set before anything is stored, so the run keeps
        // its files in the temporary directory. They are two separate folders, which lets a test
        // swap the key directory while the stored preference stays in place.
        StorageUtil::setDirectory(_dir.filePath("support"));
        DataProtection::setKeyDirectory(_dir.filePath("keys"));
        useService(_server);
    }

    void init()
    {
        // Repeated for each test because the Trakt options are global and
        // loginIsOffWithoutClientIdAndSecret() leaves them changed.
        useService(_server);
        _server.clearRoutes();
        _server.clearRequests();
        _opened.clear();
        // The deep-link entry and the preferences outlive a single test. Without these two resets
        // a link or a login from an earlier test could reach the next holder.
        DeepLinks::instance()->reset();
        QCoro::waitFor(StorageUtil::remove(key));
    }

    // ---- login -----------------------------------------------------------------------------------

    void deepLinkLogin_data()
    {
        QTest::addColumn<bool>("launch");
        QTest::addColumn<QString>("link");   // "{state}" stands for the state of the started login
        QTest::addColumn<bool>("logsIn");

        QTest::newRow("answer to the started login") << true << "zelvo://trakt?code=good-code&state={state}" << true;
        // Scheme and host of a URL do not depend on case, so this link has to count as the same
        // address. The code and the state keep their case.
        QTest::newRow("scheme and host in capitals") << true << "ZELVO://TRAKT?code=good-code&state={state}" << true;
        QTest::newRow("no state") << true << "zelvo://trakt?code=good-code" << false;
        // The state ties an answer to the login that asked for it. A good code with a foreign
        // state must be dropped before any token request is made, or a link from elsewhere could
        // log the app in to another account.
        QTest::newRow("another state") << true << "zelvo://trakt?code=good-code&state=forged" << false;
        // Here launch is false, so the holder has no state to compare with and any state must be
        // refused.
        QTest::newRow("no login started") << false << "zelvo://trakt?code=good-code&state=anything" << false;
        QTest::newRow("no code") << true << "zelvo://trakt?state={state}" << false;
        QTest::newRow("empty code") << true << "zelvo://trakt?code=&state={state}" << false;
        QTest::newRow("another host") << true << "zelvo://other?code=good-code&state={state}" << false;
        QTest::newRow("another scheme") << true << "https://trakt?code=good-code&state={state}" << false;
    }

    // Runs the login from the opened page to the stored preference. The state is made up by the
    // holder at launch, so the test reads it from the recorded page and puts it into the link. A
    // row that must not log in ends after the checks that nothing was asked, changed or stored.
    void deepLinkLogin()
    {
        QFETCH(bool, launch);
        QFETCH(QString, link);
        QFETCH(bool, logsIn);
        serveLogin(_server, QStringLiteral("good-code"), QStringLiteral("access-1"), QStringLiteral("alice"));
        auto cubit = makeCubit(std::nullopt);
        QSignalSpy changes(cubit.get(), &CubitBase::stateChanged);
        QList<TraktState> states;
        // Copies the state at each signal. Reading the holder afterwards would show just the last
        // state, and the step in which it is authorising would be missed.
        connect(cubit.get(), &CubitBase::stateChanged, this, [&] { states.append(cubit->state()); });

        if (launch) {
            QVERIFY(cubit->launchAuthentication());
            // The page is opened within the launch call itself, so no wait is needed before this
            // check.
            QCOMPARE(_opened.size(), 1);
            const QUrl page = _opened.first();
            QCOMPARE(page.path(), QStringLiteral("/site/oauth/authorize"));
            const QUrlQuery query(page);
            QCOMPARE(query.queryItemValue("response_type"), QStringLiteral("code"));
            QCOMPARE(query.queryItemValue("client_id"), clientId);
            // The redirect address holds a colon and slashes that may be percent-encoded in the
            // query, so it is compared in its fully decoded form.
            QCOMPARE(query.queryItemValue("redirect_uri", QUrl::FullyDecoded), QStringLiteral("zelvo://trakt"));
            // A lower bound on the length, so that the state cannot shrink to something easy to
            // guess.
            QVERIFY(stateOf(page).size() >= 32);
            // Rows without the placeholder, such as the one with a forged state, pass through
            // unchanged.
            link.replace("{state}", stateOf(page));
        }
        // The deep-link entry, fed the text exactly as a launch's command line carries it.
        DeepLinks::instance()->add(link);

        if (!logsIn) {
            // An ignored link gives no signal to wait for. The fixed pause runs the event loop
            // long enough for a wrong token request to arrive before the counts are checked.
            QTest::qWait(300);
            QCOMPARE(tokenRequests().size(), 0);
            QCOMPARE(changes.count(), 0);
            QVERIFY(!cubit->isAuthorized());
            QVERIFY(!storedValue().has_value());
            // A started login still waits for its own answer.
            QCOMPARE(cubit->hasPendingLogin(), launch);
            return;
        }

        // The code exchange and the settings request both need the event loop, so the result is
        // polled for.
        QTRY_VERIFY(cubit->isAuthorized());
        QCOMPARE(cubit->state().config->token.accessToken, QStringLiteral("access-1"));
        QCOMPARE(cubit->userName(), QStringLiteral("alice"));
        QVERIFY(!cubit->isAuthorizing());
        // First logged out and authorising, then logged in.
        QCOMPARE(states.size(), 2);
        QVERIFY(states[0].isAuthorizing && !states[0].config);
        QVERIFY(!states[1].isAuthorizing && states[1].config);

        const QList<FakeRequest> tokens = tokenRequests();
        QCOMPARE(tokens.size(), 1);
        const QJsonObject body = tokens.first().jsonObject();
        QCOMPARE(body.value("grant_type").toString(), QStringLiteral("authorization_code"));
        QCOMPARE(body.value("redirect_uri").toString(), QStringLiteral("zelvo://trakt"));
        QCOMPARE(body.value("code").toString(), QStringLiteral("good-code"));
        QCOMPARE(body.value("client_id").toString(), clientId);
        QCOMPARE(body.value("client_secret").toString(), clientSecret);
        // The settings are fetched before the login appears in the state, so this request has to
        // carry the token just received. value(0) gives an empty request if none was sent, and the
        // header checks below then fail without an access out of range.
        const FakeRequest settings = _server.requestsTo(QStringLiteral("/users/settings")).value(0);
        QCOMPARE(settings.header("Authorization"), QByteArray("Bearer access-1"));
        QCOMPARE(settings.header("trakt-api-version"), QByteArray("2"));
        QCOMPARE(settings.header("trakt-api-key"), clientId.toUtf8());

        // Stored protected: neither the tokens nor any JSON can be read from the preference.
        QCoro::waitFor(StorageUtil::flush());
        const std::optional<QString> stored = storedValue();
        QVERIFY(stored.has_value());
        QVERIFY(DataProtection::isProtected(*stored));
        QVERIFY(!stored->contains("access-1") && !stored->contains("refresh-of-access-1"));
        QVERIFY(QJsonDocument::fromJson(stored->toUtf8()).isNull());
        // Checks the file as well as the value the storage hands back. The name of the preference
        // is readable on disk, while the token and the user name inside the value must not be.
        QFile file(QDir(StorageUtil::directory()).filePath(StorageUtil::fileName));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray onDisk = file.readAll();
        QVERIFY(onDisk.contains(TraktCubit::traktConfigKey));
        QVERIFY(!onDisk.contains("access-1") && !onDisk.contains("alice"));
        // Compares the two logins through their JSON text, which covers all the fields that are
        // written out.
        QCOMPARE(json::dump(readBack()->toJson()), json::dump(cubit->state().config->toJson()));

        // The link is used up: the same link again asks for no second token.
        DeepLinks::instance()->add(link);
        // A used link is ignored without a signal, so this too is a fixed pause, followed by a
        // count that must still be 1.
        QTest::qWait(200);
        QCOMPARE(tokenRequests().size(), 1);
    }

    // The fake service knows good-code, so another code with the right state gets as far as the
    // exchange and is refused there. The holder must leave the authorising state, store nothing
    // and show one error toast.
    void loginFailureEndsLoggedOutWithTheAnswerShown()
    {
        serveLogin(_server, QStringLiteral("good-code"), QStringLiteral("access-1"), QStringLiteral("alice"));
        auto cubit = makeCubit(std::nullopt);
        QSignalSpy toasts(&ToastUtil::instance(), &ToastUtil::toastRequested);
        QList<TraktState> states;
        connect(cubit.get(), &CubitBase::stateChanged, this, [&] { states.append(cubit->state()); });
        QVERIFY(cubit->launchAuthentication());
        DeepLinks::instance()->add("zelvo://trakt?code=expired-code&state=" + stateOf(_opened.first()));

        // Two states are expected: authorising, then logged out again. The second one marks the
        // end of the attempt.
        QTRY_COMPARE(states.size(), 2);
        QVERIFY(states[0].isAuthorizing);
        QVERIFY(!states[1].isAuthorizing && !states[1].config);
        QVERIFY(!storedValue().has_value());
        QCOMPARE(toasts.count(), 1);
        // A 401 of the code exchange is shown by its body, not as an expired server login.
        QVERIFY2(toasts.first().at(0).toString().contains("invalid_grant"), qPrintable(toasts.first().at(0).toString()));
        QCOMPARE(toasts.first().at(1).value<ToastSeverity>(), ToastSeverity::error);
    }

    void loginIsOffWithoutClientIdAndSecret()
    {
        TraktOptions options = TraktOptions::current();
        // The options are a copy, so the change takes effect with setCurrent(). The client id
        // stays set: one missing value of the pair is enough to turn the login off.
        options.clientSecret.clear();
        TraktOptions::setCurrent(options);
        auto cubit = makeCubit(std::nullopt);
        QSignalSpy toasts(&ToastUtil::instance(), &ToastUtil::toastRequested);
        QVERIFY(!cubit->isLoginAvailable());
        // The refusal comes before any page is opened and before a login is marked as pending, so
        // a later deep link has nothing to answer. The user gets a toast that names the setting.
        QVERIFY(!cubit->launchAuthentication());
        QVERIFY(_opened.isEmpty());
        QVERIFY(!cubit->hasPendingLogin());
        QCOMPARE(toasts.count(), 1);
        QVERIFY(toasts.first().at(0).toString().contains("ZELVO_TRAKT_CLIENT_ID"));
    }

    // ---- stored login ----------------------------------------------------------------------------

    void storedLogin_data()
    {
        QTest::addColumn<QString>("stored");   // "{protected}" wraps the rest in protection
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("protectedAfter");   // the preference holds the protected form afterwards

        const QString login = R"({"token":{"access_token":"a","refresh_token":"r","expires_in":100,"created_at":5},"settings":{"user":{"username":"bob"}}})";
        QTest::newRow("protected") << "{protected}" + login << true << "bob" << true;
        // Reading such a value also rewrites it: the row stores unprotected text and expects
        // protected text after a single read.
        QTest::newRow("plain text of an older version") << login << true << "bob" << true;
        // An absent user name is read as an empty one. The row also lacks expires_in and
        // created_at, so those two may be missing without making the login unreadable.
        QTest::newRow("user without username")
            << R"({protected}{"token":{"access_token":"a","refresh_token":"r"},"settings":{"user":{}}})" << true << ""
            << true;
        // Carries the mark of a protected value, but its content cannot be opened. The login
        // counts as unreadable, and the text stays in the preference.
        QTest::newRow("protection that does not open") << "zdp1:AAAAbm90IGEgcmVhbCBibG9i" << false << "" << true;
        QTest::newRow("not JSON") << "{protected}{token" << false << "" << true;
        QTest::newRow("token missing") << R"({protected}{"settings":{"user":{"username":"bob"}}})" << false << ""
                                       << true;
        QTest::newRow("token of the wrong type") << R"({protected}{"token":[],"settings":{"user":{}}})" << false << ""
                                                 << true;
    }

    void storedLogin()
    {
        QFETCH(QString, stored);
        QFETCH(bool, readable);
        QFETCH(QString, username);
        QFETCH(bool, protectedAfter);
        // Replaces the placeholder by real protection of the text after it. Rows without the
        // placeholder are stored exactly as written.
        if (stored.startsWith("{protected}"))
            stored = DataProtection::protect(stored.mid(int(qstrlen("{protected}"))));
        store(stored);

        const std::optional<TraktConfig> config = readBack();
        QCOMPARE(config.has_value(), readable);
        if (readable) {
            QCOMPARE(config->settings.user.username, username);
            QCOMPARE(config->token.accessToken, QStringLiteral("a"));
        }
        // Checked after the read on purpose, since the read is what brings a plain-text login into
        // its protected form. A missing value would count as unprotected here.
        QCOMPARE(DataProtection::isProtected(storedValue().value_or(QString())), protectedAfter);
        // Nothing readable is ever thrown away by reading it.
        QVERIFY(storedValue().has_value());
    }

    // A new login while the key file exists but cannot be read (here: a folder in its place) holds
    // for this run only; the login stored under the key stays as it is and opens once the key is
    // readable again.
    void aLoginThatCannotBeProtectedLeavesTheStoredOneAlone()
    {
        const QString stored = DataProtection::protect(QString::fromUtf8(json::dump(loginWith("old", "r").toJson())));
        store(stored);
        QTemporaryDir elsewhere;
        // A folder with the name of the key file exists but cannot be read as a file. That differs
        // from a missing key.
        QVERIFY(QDir().mkpath(elsewhere.filePath("data_protection.key")));
        DataProtection::setKeyDirectory(elsewhere.path());

        // The stored login cannot be opened with this key directory, so readBack() gives nullopt
        // and the holder starts logged out, although a login is stored.
        auto cubit = makeCubit(readBack());
        QVERIFY(!cubit->isAuthorized());
        QCoro::waitFor(cubit->update(loginWith("new", "r2")));
        QVERIFY(cubit->isAuthorized());
        QCOMPARE(storedValue(), std::optional<QString>(stored));

        // Back to the usual keys. This proves that the old login still opens, and later tests need
        // it too, because init() does not set the key directory.
        DataProtection::setKeyDirectory(_dir.filePath("keys"));
        QCOMPARE(readBack()->token.accessToken, QStringLiteral("old"));
    }

    void logoutRemovesTheStoredLogin()
    {
        auto cubit = makeCubit(loginWith("a", "r"));
        // update() writes the login to the preference. The check after it makes sure that there
        // was something for logout() to remove.
        QCoro::waitFor(cubit->update(loginWith("a", "r")));
        QVERIFY(storedValue().has_value());
        QCoro::waitFor(cubit->logout());
        QVERIFY(!storedValue().has_value());
        QVERIFY(!cubit->isAuthorized());
    }

    // ---- renewal at start ------------------------------------------------------------------------

    void renewalAtStart_data()
    {
        QTest::addColumn<qint64>("expiresInFromNow");   // seconds
        QTest::addColumn<int>("refreshStatus");
        QTest::addColumn<bool>("renewed");

        // The limit is 7200 seconds before expiry. This row has 7140 seconds left and is renewed,
        // while the row with 121 minutes has 7260 left and is not.
        QTest::newRow("expires in 1 h 59 min") << qint64(119 * 60) << 200 << true;
        QTest::newRow("expired long ago") << qint64(-86400) << 200 << true;
        QTest::newRow("expires in 2 h 1 min") << qint64(121 * 60) << 200 << false;
        // The renewal is asked for and refused by the service. A server error says nothing about
        // the refresh token, so the old login must stay in the state and in the preference.
        QTest::newRow("renewal fails: login kept") << qint64(60) << 500 << false;
    }

    void renewalAtStart()
    {
        QFETCH(qint64, expiresInFromNow);
        QFETCH(int, refreshStatus);
        QFETCH(bool, renewed);
        _server.on("POST", QStringLiteral("/oauth/token"),
                   refreshStatus == 200 ? FakeResponse::json(tokenJson("new-access", "new-refresh",
                                                                       QDateTime::currentSecsSinceEpoch()))
                                        : FakeResponse::json(R"({"error":"server"})", refreshStatus));
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // The lifetime is counted from a creation 1000 seconds ago, so the expiry falls
        // expiresInFromNow seconds after now. For 7140 that is a lifetime of 8140 seconds: code
        // that ignored the creation time would see more than 7200 and skip the renewal.
        const TraktConfig old = loginWith("old-access", "old-refresh", now - 1000, expiresInFromNow + 1000);
        store(DataProtection::protect(QString::fromUtf8(json::dump(old.toJson()))));

        auto cubit = makeCubit(old);
        // Making the holder starts the renewal. The flag becomes true in all four rows, also when
        // no renewal was needed or when it failed, so it is the point from which the checks may
        // run.
        QTRY_VERIFY_WITH_TIMEOUT(cubit->isRefreshFinished(), 10000);

        // Not the same as renewed: the row with 60 seconds left asks the service but keeps its old
        // token.
        const bool asked = expiresInFromNow < 7200;
        QCOMPARE(tokenRequests().size(), asked ? 1 : 0);
        if (asked) {
            const QJsonObject body = tokenRequests().first().jsonObject();
            QCOMPARE(body.value("grant_type").toString(), QStringLiteral("refresh_token"));
            QCOMPARE(body.value("refresh_token").toString(), QStringLiteral("old-refresh"));
            QCOMPARE(body.value("redirect_uri").toString(), QStringLiteral("zelvo://trakt"));
        }
        const QString expected = renewed ? "new-access" : "old-access";
        QCOMPARE(cubit->state().config->token.accessToken, expected);
        QCOMPARE(readBack()->token.accessToken, expected);
        // No settings route is set in this test, so the user name has to be carried over from the
        // old login when the token is replaced.
        QCOMPARE(cubit->userName(), QStringLiteral("alice"));
    }

    // ---- 401 on a request ------------------------------------------------------------------------

    void unauthorizedRenewsOnce_data()
    {
        QTest::addColumn<int>("refreshStatus");
        QTest::addColumn<QString>("newAccess");   // the token the renewal gives
        QTest::addColumn<bool>("answered");       // the first call is answered by the resent request
        QTest::addColumn<int>("failedStatus");    // the status the call fails with otherwise
        QTest::addColumn<bool>("loggedOut");
        QTest::addColumn<int>("historyRequests");

        QTest::newRow("renewed, resent with the new token") << 200 << "new-access" << true << 0 << false << 2;
        // The route accepts new-access alone, so the resent request with still-bad gets a second
        // 401. That one goes to the caller, which keeps a service that refuses every token from
        // causing an endless round of renewals.
        QTest::newRow("resent request refused again: no second renewal") << 200 << "still-bad" << false << 401 << false
                                                                         << 2;
        // A 400 or 401 on the renewal means that the refresh token itself is refused, so the login
        // is of no more use. The caller gets the 401 of its own request, not the status of the
        // renewal, and nothing is resent.
        QTest::newRow("renewal refused with 400: logged out") << 400 << "" << false << 401 << true << 1;
        QTest::newRow("renewal refused with 401: logged out") << 401 << "" << false << 401 << true << 1;
        // Here the caller gets the 503 of the renewal. The refresh token may still be good, so the
        // user stays logged in with the old tokens.
        QTest::newRow("renewal fails otherwise: its error, login kept") << 503 << "" << false << 503 << false << 1;
    }

    void unauthorizedRenewsOnce()
    {
        QFETCH(int, refreshStatus);
        QFETCH(QString, newAccess);
        QFETCH(bool, answered);
        QFETCH(int, failedStatus);
        QFETCH(bool, loggedOut);
        QFETCH(int, historyRequests);
        // Answers by the token in the request and not by order, so the result depends on which
        // token the client really sent.
        _server.on("GET", QStringLiteral("/sync/history/movies"), [](const FakeRequest &r) {
            if (r.header("Authorization") == "Bearer new-access")
                return FakeResponse::json(R"([{"id":1,"type":"movie","movie":{"title":"Up","ids":{"trakt":7,"imdb":"tt1"}}}])");
            return FakeResponse::json(R"({"error":"invalid token"})", 401);
        });
        _server.on("POST", QStringLiteral("/oauth/token"),
                   refreshStatus == 200 ? FakeResponse::json(tokenJson(newAccess, "new-refresh", 1))
                                        : FakeResponse::json(R"({"error":"invalid_grant"})", refreshStatus));
        auto cubit = makeCubit(loginWith("old-access", "old-refresh"));
        // The start renewal has to be over first. Otherwise the single token request counted below
        // could come from the start instead of from the 401.
        QTRY_VERIFY(cubit->isRefreshFinished());
        // Puts the login into the preference, so that the check on storedValue() can tell a kept
        // login from a removed one.
        QCoro::waitFor(cubit->update(loginWith("old-access", "old-refresh")));
        QList<EffectPtr> effects;
        connect(cubit.get(), &CubitBase::effect, this, [&](EffectPtr e) { effects.append(e); });

        const Outcome outcome = QCoro::waitFor(captureHistory());

        QCOMPARE(std::holds_alternative<QList<TraktHistory>>(outcome), answered);
        if (answered) {
            const auto &history = std::get<QList<TraktHistory>>(outcome);
            QCOMPARE(history.size(), 1);
            QCOMPARE(history.first().movie->ids.imdb, std::optional<QString>("tt1"));
        } else {
            QCOMPARE(std::get<HttpError>(outcome).response()->statusCode, std::optional<int>(failedStatus));
        }
        const QList<FakeRequest> tokens = tokenRequests();
        // One renewal in each row, also when the resent request is refused. It uses the refresh
        // token of the old login.
        QCOMPARE(tokens.size(), 1);
        QCOMPARE(tokens.first().jsonObject().value("refresh_token").toString(), QStringLiteral("old-refresh"));
        const QList<FakeRequest> history = _server.requestsTo(QStringLiteral("/sync/history/movies"));
        QCOMPARE(history.size(), historyRequests);
        QCOMPARE(history.first().header("Authorization"), QByteArray("Bearer old-access"));
        if (historyRequests == 2)
            QCOMPARE(history.last().header("Authorization"), "Bearer " + newAccess.toUtf8());

        QCOMPARE(cubit->isAuthorized(), !loggedOut);
        QCOMPARE(storedValue().has_value(), !loggedOut);
        int dialogs = 0;
        for (const EffectPtr &e : effects)
            dialogs += e->as<TraktAuthExpiredEffect>() ? 1 : 0;
        // The dialog effect goes with the forced logout: one when the refresh token was refused,
        // none when the login stays.
        QCOMPARE(dialogs, loggedOut ? 1 : 0);
        // This includes the row in which the new token is refused as well: a renewed login is kept
        // and stored, whatever becomes of the resent request.
        if (!loggedOut && refreshStatus == 200) {
            QCOMPARE(cubit->state().config->token.accessToken, newAccess);
            QCOMPARE(readBack()->token.accessToken, newAccess);
            QCOMPARE(cubit->userName(), QStringLiteral("alice"));
        }
        if (refreshStatus == 503)
            QCOMPARE(cubit->state().config->token.accessToken, QStringLiteral("old-access"));
    }

    // ---- 429 ---------------------------------------------------------------------------------------

    void tooManyRequests_data()
    {
        QTest::addColumn<QByteArray>("retryAfter");   // empty: no header
        QTest::addColumn<bool>("secondAlso429");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("requests");

        QTest::newRow("retry-after 3: resent once, not before 3 s") << QByteArray("3") << false << true << 2;
        // The second 429 carries a retry-after too, but there is no second wait: the client
        // resends a request once and then hands the 429 to the caller.
        QTest::newRow("answered 429 again: passes on") << QByteArray("1") << true << false << 2;
        QTest::newRow("no retry-after") << QByteArray() << false << false << 1;
        QTest::newRow("retry-after not a whole number") << QByteArray("1.5") << false << false << 1;
        // HTTP allows a date in this header. The client takes whole seconds alone, so a date
        // counts like a missing header and the 429 goes to the caller at once.
        QTest::newRow("retry-after as a date") << QByteArray("Wed, 21 Oct 2015 07:28:00 GMT") << false << false << 1;
    }

    void tooManyRequests()
    {
        QFETCH(QByteArray, retryAfter);
        QFETCH(bool, secondAlso429);
        QFETCH(bool, answered);
        QFETCH(int, requests);
        FakeResponse limited = FakeResponse::json(R"({"error":"rate limit"})", 429);
        if (!retryAfter.isEmpty())
            limited.withHeader("Retry-After", retryAfter);
        // Gives its answers in the order of the list, so the second one is reached just when the
        // client resends the request.
        _server.onSequence("GET", QStringLiteral("/sync/history/movies"),
                           {limited, secondAlso429 ? limited : FakeResponse::json("[]")});
        auto cubit = makeCubit(loginWith("access", "refresh"));

        const Outcome outcome = QCoro::waitFor(captureHistory());

        QCOMPARE(std::holds_alternative<QList<TraktHistory>>(outcome), answered);
        if (!answered)
            QCOMPARE(std::get<HttpError>(outcome).response()->statusCode, std::optional<int>(429));
        const QList<FakeRequest> sent = _server.requestsTo(QStringLiteral("/sync/history/movies"));
        QCOMPARE(sent.size(), requests);
        if (requests == 2) {
            // Measured from the arrival times at the server. For a retry-after of 3 the gap must
            // be at least 3000 ms. There is no upper bound, so a slow machine does not fail the
            // test.
            const qint64 waitedMs = sent[1].elapsedMs - sent[0].elapsedMs;
            QVERIFY2(waitedMs >= retryAfter.toLongLong() * 1000, qPrintable(QString::number(waitedMs)));
            QCOMPARE(sent[1].header("Authorization"), QByteArray("Bearer access"));
        }
        // A 429 says nothing about the token, so it must not start a renewal.
        QVERIFY(tokenRequests().isEmpty());
    }

    // ---- redirects -------------------------------------------------------------------------------

    void credentialsStayOnTheirOrigin_data()
    {
        QTest::addColumn<bool>("otherOrigin");
        QTest::newRow("redirect on the service") << false;
        QTest::newRow("redirect to another origin") << true;
    }

    void credentialsStayOnTheirOrigin()
    {
        QFETCH(bool, otherOrigin);
        // A second server on the same loopback host has a port of its own, and a different port is
        // enough to make another origin.
        FakeHttpServer elsewhere;
        QVERIFY(elsewhere.listen());
        FakeHttpServer &target = otherOrigin ? elsewhere : _server;
        target.on("GET", QStringLiteral("/moved/history"), FakeResponse::json("[]"));
        // The target is given as an absolute URL, and the client is expected to follow it in both
        // rows.
        _server.on("GET", QStringLiteral("/sync/history/movies"),
                   FakeResponse::redirect(307, target.url(QStringLiteral("/moved/history")).toString().toUtf8()));
        auto cubit = makeCubit(loginWith("secret-access", "refresh"));

        const Outcome outcome = QCoro::waitFor(captureHistory());

        QVERIFY(std::holds_alternative<QList<TraktHistory>>(outcome));
        const FakeRequest moved = target.requestsTo(QStringLiteral("/moved/history")).value(0);
        // The version header is no credential and goes along to either origin. It also proves that
        // the redirected request arrived, since an empty request from value(0) would not have it.
        QCOMPARE(moved.header("trakt-api-version"), QByteArray("2"));
        // The token and the client id may be sent again on the service itself, but must be dropped
        // as soon as the redirect leads to another origin.
        QCOMPARE(moved.hasHeader("Authorization"), !otherOrigin);
        QCOMPARE(moved.hasHeader("trakt-api-key"), !otherOrigin);
    }

    // ---- history ---------------------------------------------------------------------------------

    void historyBody_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("season");    // -1: none
        QTest::addColumn<qint64>("episode");   // -1: none
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("film") << "movies" << qint64(-1) << qint64(-1)
                              << QByteArray(R"({"movies":[{"ids":{"imdb":"tt1","tmdb":"2","tvdb":"3"}}]})");
        QTest::newRow("series") << "shows" << qint64(-1) << qint64(-1)
                                << QByteArray(R"({"shows":[{"ids":{"imdb":"tt1","tmdb":"2","tvdb":"3"}}]})");
        // A season has no list of its own in the body. It is sent as an entry of its show with the
        // season's number, so the ids must be those of the show.
        QTest::newRow("season: a whole season of its show")
            << "seasons" << qint64(2) << qint64(-1)
            << QByteArray(R"({"shows":[{"ids":{"imdb":"tt1","tmdb":"2","tvdb":"3"},"seasons":[{"number":2}]}]})");
        QTest::newRow("episode: one episode of one season")
            << "episodes" << qint64(2) << qint64(5)
            << QByteArray(R"({"shows":[{"ids":{"imdb":"tt1","tmdb":"2","tvdb":"3"},"seasons":[{"number":2,"episodes":[{"number":5}]}]}]})");
    }

    void historyBody()
    {
        QFETCH(QString, type);
        QFETCH(qint64, season);
        QFETCH(qint64, episode);
        QFETCH(QByteArray, expected);
        const auto opt = [](qint64 v) { return v < 0 ? std::nullopt : std::optional<qint64>(v); };
        // The episode comes before the season in this call, and the imdb id stands between them.
        // Both numbers have the same type, so swapping them would still compile; the episode row,
        // with season 2 and episode 5, would show it.
        const Json body = TraktRepository::historyBody(type, opt(episode), QStringLiteral("tt1"), opt(season),
                                                       QStringLiteral("2"), QStringLiteral("3"));
        QCOMPARE(json::dump(body), canonical(expected));
        // Ids that are not known are left out.
        const Json some = TraktRepository::historyBody(type, opt(episode), std::nullopt, opt(season),
                                                       QStringLiteral("2"), std::nullopt);
        // With imdb and tvdb unknown the ids object holds tmdb alone. Unknown ids are left out and
        // not written as null or as empty text.
        QVERIFY(!json::dump(some).contains("imdb") && json::dump(some).contains(R"("ids":{"tmdb":"2"})"));
    }

    void updateHistory_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<bool>("played");
        QTest::addColumn<QByteArray>("series");    // empty: no series found
        QTest::addColumn<QByteArray>("history");   // the service's first page of the category
        QTest::addColumn<QString>("path");         // empty: nothing is sent
        QTest::addColumn<QByteArray>("body");

        const QByteArray film = R"({"Id":"m1","Name":"Up","Type":"Movie","ProviderIds":{"Imdb":"tt1","Tmdb":"10"}})";
        // The episode has tvdb 99 and its series tvdb 50, so the body shows whose ids were sent.
        // ParentIndexNumber is the season, IndexNumber the episode.
        const QByteArray episode = R"({"Id":"e1","Name":"Pilot","Type":"Episode","SeriesId":"s1","ParentIndexNumber":1,"IndexNumber":3,"ProviderIds":{"Tvdb":"99"}})";
        const QByteArray series = R"({"Id":"s1","Name":"Show","Type":"Series","ProviderIds":{"Imdb":"tt5","Tvdb":"50"}})";

        QTest::newRow("film watched, not in the history") << film << true << QByteArray() << QByteArray("[]")
                                                          << "/sync/history"
                                                          << QByteArray(R"({"movies":[{"ids":{"imdb":"tt1","tmdb":"10"}}]})");
        // The history gives the tmdb id as the number 10 and the item as the text 10, and the
        // history entry has no imdb id. One matching id is enough, and the two forms must compare
        // as equal.
        QTest::newRow("film watched, already in the history by tmdb")
            << film << true << QByteArray() << QByteArray(R"([{"type":"movie","movie":{"title":"Up","ids":{"tmdb":10}}}])")
            << "" << QByteArray();
        QTest::newRow("film unwatched: removed without a check")
            << film << false << QByteArray() << QByteArray(R"([{"type":"movie","movie":{"title":"Up","ids":{"imdb":"tt1"}}}])")
            << "/sync/history/remove" << QByteArray(R"({"movies":[{"ids":{"imdb":"tt1","tmdb":"10"}}]})");
        QTest::newRow("episode of a found series: the series' ids")
            << episode << true << series << QByteArray("[]") << "/sync/history"
            << QByteArray(R"({"shows":[{"ids":{"imdb":"tt5","tvdb":"50"},"seasons":[{"number":1,"episodes":[{"number":3}]}]}]})");
        // An episode counts as present when the show matches by an id and both the season and the
        // episode number agree. The next row differs in the episode number alone, 4 instead of 3,
        // and is sent.
        QTest::newRow("episode already in the history")
            << episode << true << series
            << QByteArray(R"([{"type":"episode","show":{"title":"Show","ids":{"imdb":"tt5"}},"episode":{"season":1,"number":3,"ids":{}}}])")
            << "" << QByteArray();
        QTest::newRow("another episode of the show in the history")
            << episode << true << series
            << QByteArray(R"([{"type":"episode","show":{"title":"Show","ids":{"imdb":"tt5"}},"episode":{"season":1,"number":4,"ids":{}}}])")
            << "/sync/history"
            << QByteArray(R"({"shows":[{"ids":{"imdb":"tt5","tvdb":"50"},"seasons":[{"number":1,"episodes":[{"number":3}]}]}]})");
        QTest::newRow("episode without SeriesId: its own ids")
            << QByteArray(R"({"Id":"e1","Type":"Episode","ParentIndexNumber":2,"IndexNumber":1,"ProviderIds":{"Tvdb":"99"}})")
            << true << QByteArray() << QByteArray("[]") << "/sync/history"
            << QByteArray(R"({"shows":[{"ids":{"tvdb":"99"},"seasons":[{"number":2,"episodes":[{"number":1}]}]}]})");
        // The series was found but has no ids. The episode's own tvdb 99 is not used in its place,
        // because the entry would then name the wrong show.
        QTest::newRow("episode whose series has no ids: nothing")
            << episode << true << QByteArray(R"({"Id":"s1","Type":"Series"})") << QByteArray("[]") << ""
            << QByteArray();
        // Without the season number the episode has no place in the body, so no request changes
        // the history.
        QTest::newRow("episode without its season number: nothing")
            << QByteArray(R"({"Id":"e1","Type":"Episode","IndexNumber":3,"ProviderIds":{"Tvdb":"99"}})") << true
            << QByteArray() << QByteArray("[]") << "" << QByteArray();
        // For a season, IndexNumber is the season's own number, unlike for an episode, where it is
        // the episode number.
        QTest::newRow("season: sent as a whole season of its show")
            << QByteArray(R"({"Id":"se1","Type":"Season","SeriesId":"s1","IndexNumber":2})") << true << series
            << QByteArray() << "/sync/history"
            << QByteArray(R"({"shows":[{"ids":{"imdb":"tt5","tvdb":"50"},"seasons":[{"number":2}]}]})");
        QTest::newRow("series") << series << false << QByteArray() << QByteArray() << "/sync/history/remove"
                                << QByteArray(R"({"shows":[{"ids":{"imdb":"tt5","tvdb":"50"}}]})");
        QTest::newRow("item without ids: nothing") << QByteArray(R"({"Id":"m2","Type":"Movie"})") << true
                                                   << QByteArray() << QByteArray("[]") << "" << QByteArray();
        QTest::newRow("another kind of item: nothing")
            << QByteArray(R"({"Id":"b1","Type":"BoxSet","ProviderIds":{"Imdb":"tt9"}})") << true << QByteArray()
            << QByteArray("[]") << "" << QByteArray();
    }

    // Runs one update to its end and checks the single change sent to the service, or that none
    // was sent. The series lookup is replaced, so the server argument can stay empty.
    void updateHistory()
    {
        QFETCH(QByteArray, item);
        QFETCH(bool, played);
        QFETCH(QByteArray, series);
        QFETCH(QByteArray, history);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        // The prefix covers every category, so the answer does not depend on which one the client
        // asks for. The two POST routes are set apart to tell an added entry from a removed one.
        _server.onPrefix("GET", QStringLiteral("/sync/history/"), FakeResponse::json(history));
        _server.on("POST", QStringLiteral("/sync/history"), FakeResponse::json(R"({"added":{}})", 201));
        _server.on("POST", QStringLiteral("/sync/history/remove"), FakeResponse::json(R"({"deleted":{}})"));
        auto cubit = makeCubit(loginWith("access", "refresh"));
        QTRY_VERIFY(cubit->isRefreshFinished());
        QStringList looked;
        // The item is taken by value because the lookup is a coroutine, whose parameters then live
        // in its own frame. It reads seriesId without a check, so it relies on being called just
        // for items that have one.
        cubit->setSeriesLookup([&looked, series](EmbyServer, Item of) -> QCoro::Task<std::optional<Item>> {
            looked.append(*of.seriesId);
            if (series.isEmpty())
                co_return std::nullopt;
            co_return itemFrom(series);
        });
        // Set up before the call, or the signal of an update that ends at once would be missed.
        // updateHistory() hands back nothing to wait for, so this signal marks the end, also when
        // nothing was sent.
        QSignalSpy finished(cubit.get(), &TraktCubit::historyUpdateFinished);

        cubit->updateHistory(EmbyServer(), itemFrom(item), played);
        // An update that ends before its first request finishes within the call.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);

        QList<FakeRequest> posts;
        // The reading requests that look through the history are left out. What counts here is the
        // change that is sent.
        for (const FakeRequest &r : _server.requests()) {
            if (r.method == "POST")
                posts.append(r);
        }
        if (path.isEmpty()) {
            QVERIFY(posts.isEmpty());
            return;
        }
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().path, path);
        QCOMPARE(canonical(posts.first().body), canonical(body));
        QCOMPARE(posts.first().header("Authorization"), QByteArray("Bearer access"));
        QCOMPARE(posts.first().header("trakt-api-version"), QByteArray("2"));
        QCOMPARE(posts.first().header("content-type"), QByteArray("application/json"));
    }

    void updateHistoryNeedsLoginAndSetting()
    {
        // Answers any method, so a request sent by mistake would be served and counted like a
        // normal one.
        _server.onPrefix("*", QStringLiteral("/sync/history"), FakeResponse::json("[]"));
        const Item film = itemFrom(R"({"Id":"m1","Type":"Movie","ProviderIds":{"Imdb":"tt1"}})");
        auto loggedOut = makeCubit(std::nullopt);
        loggedOut->updateHistory(EmbyServer(), film, true);
        auto disabled = makeCubit(loginWith("access", "refresh"));
        // This holder has a valid login, so the setting alone keeps its update from being sent.
        // The first holder is the opposite case: the setting is on, but there is no login.
        disabled->setEnabledCheck([] { return false; });
        disabled->updateHistory(EmbyServer(), film, true);
        QTest::qWait(300);
        // The login is fresh, so not even a renewal request is expected.
        QCOMPARE(_server.requestCount(), 0);
    }

    // ---- order of work ---------------------------------------------------------------------------

    void lockRunsSectionsOneAtATimeInCallOrder()
    {
        AsyncLock lock;
        QStringList events;
        // Builds a section that records its name with a plus at the start and with a minus at the
        // end. Two sections running at once would show up as a pair with something in between.
        const auto section = [&](QString name, int waitMs, bool fail) {
            return [&events, name, waitMs, fail]() -> QCoro::Task<> {
                events.append(name + "+");
                if (waitMs > 0)
                    co_await QCoro::sleepFor(std::chrono::milliseconds(waitMs));
                events.append(name + "-");
                if (fail)
                    throw std::runtime_error("section failed");
            };
        };
        bool bFailed = false;
        // Stands for a caller of the lock. It catches the failure of its own section, so the test
        // can see that the exception comes out of the await and does not get lost in the lock.
        const auto run = [&](QString name, int waitMs, bool fail) -> QCoro::Task<> {
            std::function<QCoro::Task<>()> body = section(name, waitMs, fail);
            try {
                QCoro::Task<> locked = lock.synchronized(std::move(body));
                co_await locked;
            } catch (const std::runtime_error &) {
                bFailed = true;
            }
        };
        // A QCoro task starts running when it is called, so a takes the lock at once and holds it
        // over its 80 ms sleep. b, c and d find it taken and queue up, which makes three waiting.
        // Without that sleep a would be finished before b is called.
        QCoro::Task<> a = run("a", 80, false);
        QCoro::Task<> b = run("b", 0, true);
        QCoro::Task<> c = run("c", 20, false);
        QCoro::Task<> d = run("d", 0, false);
        QVERIFY(lock.isLocked());
        QCOMPARE(lock.waiting(), 3);
        // Four sections with two events each. The closures above hold references to locals of this
        // test, so the sections must have ended before it returns.
        QTRY_COMPARE(events.size(), 8);
        QCOMPARE(events, QStringList({"a+", "a-", "b+", "b-", "c+", "c-", "d+", "d-"}));
        // A failing section hands its failure to its caller and the lock to the next one.
        QVERIFY(bFailed);
        QVERIFY(!lock.isLocked());
    }

    // The renewal and the history updates must not overlap: an update that ran during the renewal
    // would send the old token.
    void historyUpdateWaitsForTheRenewalAtStart()
    {
        FakeResponse renewal = FakeResponse::json(tokenJson("new-access", "new-refresh", QDateTime::currentSecsSinceEpoch()));
        // The delay of 400 ms keeps the renewal running while both updates are called.
        _server.on("POST", QStringLiteral("/oauth/token"), renewal.withDelay(400));
        _server.onPrefix("GET", QStringLiteral("/sync/history/"), FakeResponse::json("[]"));
        _server.on("POST", QStringLiteral("/sync/history"), FakeResponse::json("{}", 201));
        // Created 100 seconds ago with a lifetime of 200, so 100 seconds are left. That is below
        // 7200, and the holder starts a renewal as soon as it is made.
        auto cubit = makeCubit(loginWith("old-access", "old-refresh", QDateTime::currentSecsSinceEpoch() - 100, 200));
        QSignalSpy finished(cubit.get(), &TraktCubit::historyUpdateFinished);
        const Item film = itemFrom(R"({"Id":"m1","Type":"Movie","ProviderIds":{"Imdb":"tt1"}})");
        cubit->updateHistory(EmbyServer(), film, true);
        cubit->updateHistory(EmbyServer(), film, false);
        QTRY_COMPARE(finished.count(), 2);

        const QList<FakeRequest> all = _server.requests();
        // One renewal, one look at the history and one entry added for the first update, and one
        // removal for the second. The removal sends no look at the history before it.
        QCOMPARE(all.size(), 4);
        QCOMPARE(all[0].path, QStringLiteral("/oauth/token"));
        // Both updates ran after the renewal, one after the other, with the new token.
        QCOMPARE(all[1].path, QStringLiteral("/sync/history/movies"));
        QCOMPARE(all[2].path, QStringLiteral("/sync/history"));
        QCOMPARE(all[3].path, QStringLiteral("/sync/history/remove"));
        for (int i = 1; i < 4; ++i)
            QCOMPARE(all[i].header("Authorization"), QByteArray("Bearer new-access"));
    }

    // Last: it sets the global holder, which the Trakt client then serves for the rest of the run.
    void initCreatesTheGlobalHolderOnce()
    {
        // Stored beforehand because init() builds the global holder from the preference.
        store(DataProtection::protect(QString::fromUtf8(json::dump(loginWith("stored-access", "r").toJson()))));
        // Holders from makeCubit() do not become the global one, so after all the tests above
        // there is still none.
        QVERIFY(!TraktCubit::instance());
        TraktCubit *cubit = QCoro::waitFor(TraktCubit::init());
        QVERIFY(cubit && TraktCubit::instance() == cubit && TraktCubit::attached() == cubit);
        QCOMPARE(cubit->state().config->token.accessToken, QStringLiteral("stored-access"));
        QVERIFY(!cubit->isAuthorizing());

        // The exception is caught inside a coroutine and handed out as a bool. A second init()
        // must throw std::logic_error and leave the first holder in place, since other code may
        // already hold a pointer to it.
        const auto secondInit = []() -> QCoro::Task<bool> {
            bool failed = false;
            try {
                co_await TraktCubit::init();
            } catch (const std::logic_error &) {
                failed = true;
            }
            co_return failed;
        };
        QVERIFY(QCoro::waitFor(secondInit()));
        QCOMPARE(TraktCubit::instance(), cubit);
    }
};

// Runs the tests with a QCoreApplication: there is an event loop for the network and the
// coroutines, but no display is needed. The class with Q_OBJECT is defined in this source file, so
// the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestTraktClient)
#include "tst_trakt_client.moc"
