// The media-server, Trakt and danmaku clients end to end against the loopback fake server:
// identification, query encoding, redirects, token refresh, retry, failover, response cache and
// request signing.

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QFloat16>   // QCOMPARE of two Json values weighs QTest's qfloat16 overload, which needs the whole type
#include <QTest>

#include "common/cache/response_cache_manager.h"
#include "common/network/cache_interceptor.h"
#include "common/network/danmu_interceptor.h"
#include "common/network/error_toast.h"
#include "common/network/extra_keys.h"
#include "common/network/http_util.h"
#include "common/network/recovery_interceptors.h"
#include "fakehttpserver.h"
#include "network_test_support.h"
#include "short_answer_limits.h"

// Test callbacks are plain lambdas that hand back a finished task: no coroutine lambdas with
// parameters taken by value (GCC 12 mishandles their copies).
static QCoro::Task<void> finished()
{
    // The co_return is what turns this function into a coroutine; without it nothing would build
    // the task it promises to return. The task has no work in it, so a caller awaiting it carries
    // straight on.
    co_return;
}

// Each test sets routes on the fake servers, sends a request through the one shared
// HttpUtil::instance() and compares both the Outcome and what the fakes recorded. The client
// outlives the single test, and so do the providers and callbacks installed in it. init() resets
// just the two fakes, so a test that installs a locale, settings, re-login or routing hook clears
// it again before it ends.
class TstNetworkChain : public QObject
{
    Q_OBJECT

private:
    // Serves as the application support directory, and being a member it exists as long as the
    // test object does. Its files go when it is destroyed, but entries written by one test are
    // still there for the next one.
    QTemporaryDir _support;
    FakeHttpServer _server;
    // A second listener and so a second origin: it plays the foreign redirect target and the
    // alternative address that failover moves to.
    FakeHttpServer _other;
    // Counts up across the whole run. Settled routing and the one login are remembered per server,
    // so a reused id would let one test inherit the state of another.
    qint64 _nextServerId = 100;

    // Points at _server; tests that aim at another address build the URL from that fake
    // themselves.
    QString url(const QString &path) const { return _server.url(path).toString(); }
    qint64 newServerId() { return _nextServerId++; }

    // The server travels with the request as an extra, not as part of the URL. Requests sent
    // without it, such as those of the language and redirect hop tests, belong to no server.
    static RequestOptions serverOptions(const EmbyServer &server)
    {
        RequestOptions o;
        o.extra.set<EmbyServer>(extra_keys::embyServer, server);
        return o;
    }

private slots:
    // Runs once before the first test. The support directory is named before the cache manager is
    // initialised, and both fakes must listen before a test can build a URL from them. If a check
    // fails here, Qt Test skips the tests themselves.
    void initTestCase()
    {
        useTestIdentity();
        QVERIFY(_support.isValid());
        network_context::setApplicationSupportDir(_support.path());
        ResponseCacheManager::init();
        QVERIFY(_server.listen());
        QVERIFY(_other.listen());
    }

    // Qt Test calls this before each test function and, for data-driven ones, before each row.
    // That is why the tests can compare requestCount() with absolute numbers.
    void init()
    {
        _server.clearRoutes();
        _server.clearRequests();
        _other.clearRoutes();
        _other.clearRequests();
    }

    // ---- identification and query encoding

    void identificationOfServerRequests()
    {
        _server.on("GET", "/emby/Users/uid-1", FakeResponse::json(R"({"Id":"uid-1"})"));
        const EmbyServer server = makeServer(newServerId(), _server.baseUrl().toString());
        const Outcome out = runRequest(HttpUtil::instance().get(url("/emby/Users/uid-1"), ClientType::emby,
                                                                serverOptions(server)));
        QVERIFY(okOf(out));
        QCOMPARE(_server.requestCount(), 1);
        const FakeRequest r = _server.lastRequest();
        // Comparing whole lists pins the order of the keys too, and an additional key would fail
        // as well as a missing one.
        QCOMPARE(r.queryKeys(),
                 (QStringList{"X-Emby-Authorization", "X-Emby-Client", "X-Emby-Device-Name", "X-Emby-Device-Id",
                              "X-Emby-Client-Version", "X-Emby-Language", "X-Emby-Token"}));
        // The query form starts with "Emby" and leaves the token out, since that has its own
        // X-Emby-Token item. The header form checked further down starts with "MediaBrowser" and
        // ends with the token.
        QCOMPARE(r.queryItem("X-Emby-Authorization"),
                 QStringLiteral(R"(Emby Client="Zelvo Windows", Device="TestPC", DeviceId="device-42", Version="1.2.3")"));
        QCOMPARE(r.queryItem("X-Emby-Client"), QStringLiteral("Zelvo Windows"));
        QCOMPARE(r.queryItem("X-Emby-Device-Name"), QStringLiteral("TestPC"));
        QCOMPARE(r.queryItem("X-Emby-Device-Id"), QStringLiteral("device-42"));
        QCOMPARE(r.queryItem("X-Emby-Client-Version"), QStringLiteral("1.2.3"));
        QCOMPARE(r.queryItem("X-Emby-Language"), QStringLiteral("en-us"));
        QCOMPARE(r.queryItem("X-Emby-Token"), QStringLiteral("secret-token-123"));
        QCOMPARE(r.header("Authorization"),
                 QByteArray(R"(MediaBrowser Client="Zelvo Windows", Device="TestPC", DeviceId="device-42", )"
                            R"(Version="1.2.3", Token="secret-token-123")"));
        QCOMPARE(r.header("User-Agent"), QByteArray("Zelvo Windows/1.2.3 (windows; lab-9)"));
    }

    void requestsCanSkipIdentification()
    {
        _server.on("GET", "/plain", FakeResponse::json("{}"));
        RequestOptions o;
        // One flag switches off both parts of the identification, the query items and the
        // Authorization header, so both are checked. The URL has no query of its own, hence the
        // empty key list.
        o.extra.set<bool>(extra_keys::ignoreHeaderInterceptor, true);
        QVERIFY(okOf(runRequest(HttpUtil::instance().get(url("/plain"), ClientType::emby, o))));
        QVERIFY(_server.lastRequest().queryKeys().isEmpty());
        QVERIFY(!_server.lastRequest().hasHeader("Authorization"));
    }

    void languageParameterFollowsInterface_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("english") << "en"
                                 << "en-us";
        QTest::newRow("simplified") << "hans"
                                    << "zh-cn";
        QTest::newRow("traditional") << "hant"
                                     << "zh-tw";
        QTest::newRow("unknown falls back") << "fr"
                                            << "en-us";
        // QString() is null, not merely empty, and the test turns a null locale into "no value".
        // An empty string would instead be passed on as an unknown locale.
        QTest::newRow("not loaded yet") << QString() << "en-us";
    }
    void languageParameterFollowsInterface()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        // The provider stands in for the interface language. It captures the row's locale by value
        // and is asked while the request is being prepared, so it has to be installed before the
        // request is sent.
        network_context::setLocaleProvider([locale]() -> std::optional<QString> {
            return locale.isNull() ? std::nullopt : std::optional<QString>(locale);
        });
        _server.on("GET", "/lang", FakeResponse::json("{}"));
        QVERIFY(okOf(runRequest(HttpUtil::instance().get(url("/lang")))));
        QCOMPARE(_server.lastRequest().queryItem("X-Emby-Language"), expected);
        // An empty function takes the test's provider away again; otherwise the last row's locale
        // would stay in force for the tests that follow.
        network_context::setLocaleProvider({});
    }

    // Every row is checked twice: the decoded value must equal the input, and the raw query must
    // hold the exact bytes. The second check matters for "C++", because a server that reads a raw
    // "+" as a space would see "C" and two spaces.
    void queryValuesArriveUnchanged_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("rawPart");
        QTest::newRow("plus signs") << "C++" << QByteArray("searchTerm=C%2B%2B");
        // One encoding for paths and queries, where "+" in a path is a plus: a space is %20.
        QTest::newRow("space") << "a b" << QByteArray("searchTerm=a%20b");
        QTest::newRow("separators") << "x&y=z" << QByteArray("searchTerm=x%26y%3Dz");
        // Each of the two characters takes three bytes in UTF-8, and each byte is escaped on its
        // own: E6 97 A5 and E6 9C AC.
        QTest::newRow("non-latin") << QString::fromUtf8("日本") << QByteArray("searchTerm=%E6%97%A5%E6%9C%AC");
        QTest::newRow("unreserved stay raw") << "a-b.c_d~e" << QByteArray("searchTerm=a-b.c_d~e");
    }
    void queryValuesArriveUnchanged()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, rawPart);
        _server.on("GET", "/search", FakeResponse::json("{}"));
        QVERIFY(okOf(runRequest(HttpUtil::instance().get(url("/search"), ClientType::emby, std::nullopt,
                                                         {{QStringLiteral("searchTerm"), value}}))));
        const FakeRequest r = _server.lastRequest();
        QCOMPARE(r.queryItem("searchTerm"), value);
        // A search within the query and not a comparison of all of it, because the identification
        // items share the same query string. On failure the raw query is printed.
        QVERIFY2(r.rawQuery.contains(rawPart), r.rawQuery.constData());
    }

    void absentQueryValueIsBareKey()
    {
        _server.on("GET", "/bare", FakeResponse::json("{}"));
        QVERIFY(okOf(runRequest(HttpUtil::instance().get(url("/bare"), ClientType::emby, std::nullopt,
                                                         {{QStringLiteral("IsPlayed"), std::nullopt}}))));
        // The "&" directly after the name shows that no "=" was written. It also shows that the
        // caller's parameters stand ahead of the identification items.
        QVERIFY(_server.lastRequest().rawQuery.startsWith("IsPlayed&"));
    }

    // ---- redirects

    void redirectHops_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("307 ten hops") << 307 << 10 << true;
        QTest::newRow("308 ten hops") << 308 << 10 << true;
        // One hop more than the client follows; together with the ten-hop rows it marks both sides
        // of the limit.
        QTest::newRow("307 eleven hops") << 307 << 11 << false;
        QTest::newRow("one hop") << 307 << 1 << true;
    }
    void redirectHops()
    {
        QFETCH(int, status);
        QFETCH(int, hops);
        QFETCH(bool, succeeds);
        // A chain of redirects from a single handler: /hop/n sends the client to /hop/n+1 until n
        // reaches the row's hop count, which answers with JSON. The prefix "/hop/" is five
        // characters long, so mid(5) leaves the number.
        _server.onPrefix("GET", "/hop/", [status, hops](const FakeRequest &r) {
            const int n = r.path.mid(5).toInt();
            if (n < hops)
                return FakeResponse::redirect(status, "/hop/" + QByteArray::number(n + 1));
            return FakeResponse::json(R"({"arrived":true})");
        });
        const Outcome out = runRequest(HttpUtil::instance().get(url("/hop/0")));
        if (succeeds) {
            QVERIFY(okOf(out));
            QCOMPARE(okOf(out)->json()->at("arrived"), Json(true));
            // With ten hops the paths /hop/0 to /hop/10 are asked, which makes eleven requests:
            // the first one and one for each hop.
            QCOMPARE(_server.requestCount(), hops + 1);
        } else {
            QVERIFY(errorOf(out));
            QCOMPARE(errorOf(out)->type(), HttpErrorType::badResponse);
            QCOMPARE(errorOf(out)->causeText(), QStringLiteral("Too many redirects"));
            // The eleventh request, /hop/10, is answered with a redirect to /hop/11, and that one
            // is no longer followed. The count equals that of the ten-hop rows, but the outcome is
            // an error.
            QCOMPARE(_server.requestCount(), 11);   // the initial request and ten followed hops
        }
    }

    void otherRedirectsAreNotFollowed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("withLocation");
        QTest::newRow("302") << 302 << true;
        QTest::newRow("301") << 301 << true;
        QTest::newRow("307 without Location") << 307 << false;
    }
    void otherRedirectsAreNotFollowed()
    {
        QFETCH(int, status);
        QFETCH(bool, withLocation);
        // The target would answer with success, so a redirect followed by mistake would show at
        // once as a good outcome and as a second request.
        _server.on("GET", "/target", FakeResponse::json("{}"));
        _server.on("GET", "/moved",
                   withLocation ? FakeResponse::redirect(status, "/target") : FakeResponse::of(status));
        const Outcome out = runRequest(HttpUtil::instance().get(url("/moved")));
        QVERIFY(errorOf(out));
        QCOMPARE(errorOf(out)->type(), HttpErrorType::badResponse);
        // The caller gets the redirect answer itself as the error's response, with its status
        // unchanged.
        QCOMPARE(errorOf(out)->response()->statusCode, status);
        QCOMPARE(_server.requestCount(), 1);
    }

    void redirectKeepsCredentialsOnlyOnSameOrigin_data()
    {
        QTest::addColumn<bool>("crossOrigin");
        QTest::newRow("same origin keeps the token") << false;
        QTest::newRow("other origin drops the token") << true;
    }
    // The start request carries the server and so the token. What counts is which of it arrives at
    // /landing, either on the same fake or on the second one.
    void redirectKeepsCredentialsOnlyOnSameOrigin()
    {
        QFETCH(bool, crossOrigin);
        FakeHttpServer &target = crossOrigin ? _other : _server;
        target.on("GET", "/landing", FakeResponse::json("{}"));
        // The Location is an absolute URL here, since a relative one could not lead to the other
        // fake.
        _server.on("GET", "/start", FakeResponse::redirect(307, target.url("/landing").toString().toUtf8()));
        const EmbyServer server = makeServer(newServerId(), _server.baseUrl().toString());
        QVERIFY(okOf(runRequest(HttpUtil::instance().get(url("/start"), ClientType::emby, serverOptions(server)))));
        const QList<FakeRequest> landed = target.requestsTo("/landing");
        QCOMPARE(landed.size(), 1);
        const FakeRequest &r = landed.first();
        // The token item survives the redirect exactly when the origin stays the same.
        QCOMPARE(r.hasQueryItem("X-Emby-Token"), !crossOrigin);
        // The redirected request carries no server, so its Authorization never names the token.
        QVERIFY(!r.header("Authorization").contains("secret-token-123"));
        // For the other origin this searches the whole raw query, so the token may not hide inside
        // another item either. For the same origin the second half makes the check pass, as the
        // token is expected there.
        QVERIFY(!r.rawQuery.contains("secret-token-123") || !crossOrigin);
    }

    // ---- answers that are given up

    // An answer without end, one too large for any real one (announced or not) and one that
    // trickles or stops: each ends in an error within the (here short) limits, nothing of it is
    // stored, and the client answers the next request as before.
    void answersThatAreGivenUp_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QStringList>("causes");   // the error's cause begins with one of them
        // One item of 1021 bytes: 18 before the name, 1000 in it and 3 after. About 1027 of them
        // fill the limit of 1 MiB.
        const QByteArray library = "{\"Id\":\"x\",\"Name\":\"" + QByteArray(1000, 'n') + "\"},";
        // These three texts are the beginnings of the causes and repeat the limits in force during
        // the test: 1 MiB in size, 1 s of silence and 3 s for the whole answer.
        const QString tooLarge = QStringLiteral("The answer is larger than 1 MiB");
        const QString silent = QStringLiteral("No data for 1 s");
        const QString slow = QStringLiteral("The answer was still coming after 3 s");
        // Qt's network thread may keep an endless chunked answer to itself (it reads on while the
        // socket has bytes); the silence limit then ends it.
        QTest::newRow("endless") << FakeResponse::endless(library, "application/json", R"({"Items":[)")
                                 << QStringList{tooLarge, silent};
        // Handed over slowly, piece by piece: the whole-answer limit may come first.
        QTest::newRow("endless in tiny chunks") << FakeResponse::endless(R"({"Id":"x"},)", "application/json", "[")
                                                << QStringList{tooLarge, silent, slow};
        // One byte above the limit, 1048577 against 1048576, so the row also marks where the limit
        // lies.
        QTest::newRow("announced larger") << FakeResponse::json(QByteArray(1024 * 1024 + 1, ' '))
                                          << QStringList{tooLarge};
        // Chunked answers carry no length up front, so the size shows only while the body is being
        // read. The body is valid JSON, which leaves its size as the reason to refuse it.
        QTest::newRow("one item name of 3 MiB, chunked")
            << FakeResponse::json("{\"Items\":[{\"Id\":\"x\",\"Name\":\"" + QByteArray(3 * 1024 * 1024, 'n')
                                  + "\"}]}")
                   .withChunked(64 * 1024)
            << QStringList{tooLarge};
        // A byte every 50 ms never lets a second of silence pass: the whole-answer limit ends it
        // (on a machine so loaded that the fake pauses for a second, the silence limit does).
        QTest::newRow("trickling") << FakeResponse::json(QByteArray(100000, ' ')).withStream(1, 50)
                                   << QStringList{slow, silent};
        // Sends 16 of the 64 bytes and then pauses for ten minutes, far beyond the limit of one
        // second. The silence is thus counted after data has begun to arrive, not just before the
        // first byte.
        QTest::newRow("head, then silence") << FakeResponse::json(QByteArray(64, ' ')).withStream(16, 600000)
                                            << QStringList{silent};
    }
    void answersThatAreGivenUp()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QStringList, causes);
        // A named object, so that it lives to the end of the slot and covers both requests sent
        // below.
        const ShortAnswerLimits limits;
        _server.on("GET", "/emby/Users/uid-1/Views", answer);
        _server.on("GET", "/emby/Users/uid-1/Afterwards", FakeResponse::json(R"({"Items":[],"TotalRecordCount":0})"));
        const EmbyServer server = makeServer(newServerId(), _server.baseUrl().toString());
        RequestOptions o = serverOptions(server);
        // This mode stores a good answer, as the rows of whatIsStored show. With a mode that
        // stores nothing, the later check that no entry exists would prove nothing about the
        // failed answer.
        o.extra.set<CacheMode>(extra_keys::cacheMode, CacheMode::networkOnlyAndUpdate);

        const Outcome out = runRequest(HttpUtil::instance().get(url("/emby/Users/uid-1/Views"), ClientType::emby, o));
        QVERIFY(errorOf(out));
        // Refers into out, which therefore has to stay alive for the checks that follow.
        const HttpError &error = *errorOf(out);
        const QString cause = error.causeText();
        // Some rows allow more than one cause, because which limit is reached first depends on
        // timing. The cause that did occur is printed if none of them fits.
        QVERIFY2(std::any_of(causes.cbegin(), causes.cend(), [&](const QString &c) { return cause.startsWith(c); }),
                 qPrintable(cause));
        // Too large: not asked again, it would only come again; a time-out: the next address may answer.
        QCOMPARE(error.type(), cause.contains(QLatin1String("larger than")) ? HttpErrorType::unknown : HttpErrorType::receiveTimeout);
        // No response is attached, even where the status and headers had already arrived, as in
        // the row that sends a head and then falls silent.
        QVERIFY(!error.response());
        // What the user reads is what happened, not a parser's complaint.
        QCOMPARE(ErrorExtension::toastText(error).value_or(QString()), cause);
        QVERIFY(!ResponseCacheManager::instance().hasEntry(CacheInterceptor::getKey(error.requestOptions())));
        // Neither retried (it would only come again) nor left pending.
        QCOMPARE(_server.requestsTo("/emby/Users/uid-1/Views").size(), 1);

        // Goes to the same fake through the same client while the short limits still hold, so
        // anything left over from the abandoned answer would show here.
        const Outcome next =
            runRequest(HttpUtil::instance().get(url("/emby/Users/uid-1/Afterwards"), ClientType::emby, serverOptions(server)));
        QVERIFY2(okOf(next), errorOf(next) ? errorOf(next)->what() : "");
    }

    // A small packed answer that unpacks into a gibibyte is told as too large, as soon as it is
    // (not as a server that stopped answering once the silence limit has passed). The size limit
    // lies above the 10 MiB where Qt's own check of packed answers would step in.
    void packedAnswerTooLarge()
    {
        // The size limit is 16 * 1024 * 1024 bytes, the 16 MiB named in the expected text below.
        // The unpacked gibibyte is 64 times as much.
        const ShortAnswerLimits limits(httprules::AnswerLimits{std::chrono::seconds(15), std::chrono::seconds(0), 16 * 1024 * 1024});
        _server.on("GET", "/emby/Users/uid-1/Views", FakeResponse::gzipBomb(qint64(1024) * 1024 * 1024));
        const EmbyServer server = makeServer(newServerId(), _server.baseUrl().toString());
        const Outcome out = runRequest(HttpUtil::instance().get(url("/emby/Users/uid-1/Views"), ClientType::emby, serverOptions(server)));
        QVERIFY(errorOf(out));
        // Compared in full, unlike the beginnings used in the test above, because here one cause
        // alone is acceptable.
        const QString expected = QStringLiteral("The answer is larger than 16 MiB and was not read");
        QCOMPARE(errorOf(out)->causeText(), expected);
        QCOMPARE(ErrorExtension::toastText(*errorOf(out)).value_or(QString()), expected);
        // A single request shows that an answer found too large is not asked for again.
        QCOMPARE(_server.requestsTo("/emby/Users/uid-1/Views").size(), 1);
    }

    // What the user reads of a failed answer: a server's own message or JSON stays as it is, an
    // error page (HTML) or a body the JSON parser refuses becomes the status and a short text.
    void toastsOfFailedAnswers_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("toast");
        const QByteArray page = "<!DOCTYPE html>\n<html><head><title>502 Bad Gateway</title></head><body><center>"
                                "<h1>502 Bad Gateway</h1></center><hr><center>nginx</center></body></html>";
        // The toast is the status and its short text, with nothing of the markup around it.
        QTest::newRow("a proxy's error page") << FakeResponse::text(page, 502, "text/html") << "502: Bad Gateway";
        // The page is sent as plain text, so its content has to give it away as HTML. "Service
        // Unavailable" does not occur in the body, so the text cannot have been copied from the
        // page.
        QTest::newRow("an error page sent as text") << FakeResponse::text("<html><body>Down for maintenance</body></html>", 503)
                                                    << "503: Service Unavailable";
        // A 200 can fail as well: the body was announced as JSON and does not parse, so the
        // request ends in an error that still shows status 200.
        QTest::newRow("a login portal's page where JSON was announced")
            << FakeResponse::json("<html><body>Please sign in</body></html>") << "200: The answer is not valid JSON";
        QTest::newRow("JSON cut short") << FakeResponse::json(R"({"Items":[{"Id":)") << "200: The answer is not valid JSON";
        // Plain text without markup is taken as the server's own words and shown without the
        // status in front.
        QTest::newRow("the server's own message") << FakeResponse::text("Server exploded", 500) << "Server exploded";
        QTest::newRow("the server's JSON") << FakeResponse::json(R"({"error":"bad"})", 400) << R"({"error":"bad"})";
    }
    void toastsOfFailedAnswers()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, toast);
        _server.on("GET", "/failing", answer);
        const Outcome out = runRequest(HttpUtil::instance().get(url("/failing")));
        QVERIFY(errorOf(out));
        // A missing toast becomes an empty string here and fails the comparison, since each row
        // expects some text.
        QCOMPARE(ErrorExtension::toastText(*errorOf(out)).value_or(QString()), toast);
    }

    // ---- token refresh

    void tokenRefreshStartsOneLoginPerServer()
    {
        int logins = 0;
        // The callback counts the logins in a local variable captured by reference. It must be
        // taken out of the shared interceptor before the slot returns, or a later 401 would write
        // to a variable that no longer exists.
        HttpUtil::instance().refreshTokenInterceptor().setReLogin([&logins](EmbyServer) {
            ++logins;
            return finished();
        });
        _server.on("GET", "/emby/Users/uid-1", FakeResponse::of(401, "expired"));
        const EmbyServer server = makeServer(newServerId(), _server.baseUrl().toString());

        // Without the marker a 401 is simply handed to the caller, and no login starts.
        RequestOptions unmarked = serverOptions(server);
        QVERIFY(errorOf(runRequest(HttpUtil::instance().get(url("/emby/Users/uid-1"), ClientType::emby, unmarked))));
        QCOMPARE(logins, 0);

        RequestOptions marked = serverOptions(server);
        marked.extra.set<bool>(extra_keys::enableRefreshTokenInterceptor, true);
        // Two rejected requests in a row for the same server id. The first starts the login and
        // the second must not start another, although it fails with the same 401.
        for (int i = 0; i < 2; ++i) {
            const Outcome out = runRequest(HttpUtil::instance().get(url("/emby/Users/uid-1"), ClientType::emby, marked));
            QVERIFY(errorOf(out));
            QCOMPARE(errorOf(out)->response()->statusCode, 401);
        }
        QCOMPARE(logins, 1);
        // The rejected request is not repeated.
        QCOMPARE(_server.requestCount(), 3);
        HttpUtil::instance().refreshTokenInterceptor().setReLogin({});
    }

    // ---- retry and failover

    void connectionFailuresAreRetriedTwice_data()
    {
        QTest::addColumn<bool>("connectionFailure");
        QTest::addColumn<int>("expectedRetries");
        QTest::newRow("closed before the answer: two retries") << true << 2;
        QTest::newRow("status 503: none") << false << 0;
    }
    void connectionFailuresAreRetriedTwice()
    {
        QFETCH(bool, connectionFailure);
        QFETCH(int, expectedRetries);
        // A fake of its own, so that its requests, whose number is not fixed, stay out of the
        // counts of the two shared ones.
        FakeHttpServer flaky;
        QVERIFY(flaky.listen());
        // The two rows differ in kind: in the first no answer arrives at all, in the second a
        // complete one does, though with an error status.
        flaky.on("GET", "/flaky", connectionFailure ? FakeResponse::closeBeforeHeaders() : FakeResponse::of(503));
        QElapsedTimer clock;
        clock.start();
        const Outcome out = runRequest(HttpUtil::instance().get(flaky.url("/flaky").toString()));
        QVERIFY(errorOf(out));
        // The failure that reaches the caller is that of the last try.
        QCOMPARE(errorOf(out)->requestOptions().extra.get<int>(extra_keys::retryAttempt).value_or(0), expectedRetries);
        // Qt itself may send a request once more when a connection closes before any answer,
        // so the server sees at least one request per try.
        QVERIFY(flaky.requestsTo("/flaky").size() >= expectedRetries + 1);
        // With a complete answer no connection broke off, so there is nothing for Qt to send again
        // and the count can be exact.
        if (!connectionFailure)
            QCOMPARE(flaky.requestsTo("/flaky").size(), 1);
        if (connectionFailure) {
            QVERIFY(errorOf(out)->nativeException());
            // Two pauses of one second make 2000 ms; the check asks for 1900 to leave room for
            // timers that fire slightly early.
            QVERIFY(clock.elapsed() >= 1900);   // one second before each retry
        }
    }

    // A QString is stored under the key where the interceptors expect an EmbyServer. The request
    // has to end in an ordinary error before anything is sent, which the count of zero confirms.
    void malformedServerExtraFailsTheRequest()
    {
        _server.on("GET", "/odd", FakeResponse::json("{}"));
        RequestOptions o;
        o.extra.set<QString>(extra_keys::embyServer, QStringLiteral("not a server"));
        const Outcome out = runRequest(HttpUtil::instance().get(url("/odd"), ClientType::emby, o));
        QVERIFY(errorOf(out));
        QCOMPARE(errorOf(out)->type(), HttpErrorType::unknown);
        QCOMPARE(_server.requestCount(), 0);
    }

    // The main address refuses connections, so the request runs through its retries first and then
    // moves to the alternative. The test follows the whole chain: the time spent, where the
    // request arrived, what was recorded and that the server counts as settled.
    void failoverFromUnreachableMainAddress()
    {
        auto &registry = HttpUtil::instance().failoverInterceptor().registry();
        // Holds what the registry reports as the working address: a routing for an alternative, or
        // no value for the main address, as the 200 row of the next test shows.
        QList<std::optional<ServerRouting>> recorded;
        // Captures a local list by reference, so the callback is removed at the end of the slot,
        // before the list goes out of scope.
        registry.setUpdateRouting([&recorded](EmbyServer, std::optional<ServerRouting> r) {
            recorded.append(r);
            return finished();
        });
        const QString main = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
        const ServerRouting alt{QStringLiteral("r1"), _server.baseUrl().toString(), QStringLiteral("alt")};
        const EmbyServer server = makeServer(newServerId(), main, {alt});
        _server.on("GET", "/emby/Users/uid-1", FakeResponse::json(R"({"Id":"uid-1"})"));

        RequestOptions o = serverOptions(server);
        // Having this extra is what lets a request take part in failover; without it the routing
        // is left alone, as a later test shows. The value -1 goes with a request sent to the main
        // address.
        o.extra.set<int>(extra_keys::failoverIndex, -1);
        o.extra.set<bool>(extra_keys::enableRefreshTokenInterceptor, true);
        QElapsedTimer clock;
        clock.start();
        // The URL names the main address, yet the request below is found at _server under the same
        // path: failover exchanges the base and keeps the rest.
        const Outcome out = runRequest(HttpUtil::instance().get(main + "/emby/Users/uid-1", ClientType::emby, o));
        QVERIFY(okOf(out));
        // Two retries one second apart on the main address before moving on.
        QVERIFY2(clock.elapsed() >= 1900, QByteArray::number(clock.elapsed()).constData());
        QCOMPARE(_server.requestsTo("/emby/Users/uid-1").size(), 1);
        QCOMPARE(recorded.size(), 1);
        QCOMPARE(recorded.first(), std::optional<ServerRouting>(alt));
        // The id is an optional and makeServer() was given one, so it can be dereferenced here.
        QVERIFY(registry.isSettled(*server.id()));
        registry.setUpdateRouting({});
    }

    void failoverByMainAnswer_data()
    {
        QTest::addColumn<int>("mainStatus");
        QTest::addColumn<bool>("movesOn");
        QTest::newRow("404 moves on") << 404 << true;
        QTest::newRow("500 moves on") << 500 << true;
        QTest::newRow("401 stays") << 401 << false;
        QTest::newRow("200 records the main address") << 200 << false;
    }
    // The main address does answer here, so its status decides: 404 and 500 lead to the
    // alternative, while 200 and 401 end the search.
    void failoverByMainAnswer()
    {
        QFETCH(int, mainStatus);
        QFETCH(bool, movesOn);
        auto &registry = HttpUtil::instance().failoverInterceptor().registry();
        QList<std::optional<ServerRouting>> recorded;
        registry.setUpdateRouting([&recorded](EmbyServer, std::optional<ServerRouting> r) {
            recorded.append(r);
            return finished();
        });
        _server.on("GET", "/emby/System/Info",
                   mainStatus == 200 ? FakeResponse::json("{}") : FakeResponse::of(mainStatus));
        _other.on("GET", "/emby/System/Info", FakeResponse::json(R"({"alt":true})"));
        // The routing has no name here, while the test above gives it one; failover works with
        // either.
        const ServerRouting alt{QStringLiteral("r1"), _other.baseUrl().toString(), std::nullopt};
        const EmbyServer server = makeServer(newServerId(), _server.baseUrl().toString(), {alt});
        RequestOptions o = serverOptions(server);
        o.extra.set<int>(extra_keys::failoverIndex, -1);
        const Outcome out = runRequest(HttpUtil::instance().get(url("/emby/System/Info"), ClientType::emby, o));

        QCOMPARE(_server.requestCount(), 1);   // status answers are never retried
        QCOMPARE(_other.requestCount(), movesOn ? 1 : 0);
        // Holds in all four rows. After a 401 the server counts as settled too, although no
        // address is recorded for it.
        QVERIFY(registry.isSettled(*server.id()));
        if (movesOn) {
            QVERIFY(okOf(out));
            // One entry, the alternative, and it is recorded once that address has answered with
            // success.
            QCOMPARE(recorded, (QList<std::optional<ServerRouting>>{alt}));
        } else if (mainStatus == 200) {
            QVERIFY(okOf(out));
            // No value stands for the main address: it worked, so no alternative is kept.
            QCOMPARE(recorded, (QList<std::optional<ServerRouting>>{std::nullopt}));
        } else {
            QVERIFY(errorOf(out));
            QCOMPARE(errorOf(out)->response()->statusCode, mainStatus);
            QVERIFY(recorded.isEmpty());
        }
        registry.setUpdateRouting({});
    }

    // The request's URL begins with neither the main address nor the alternative, so there is no
    // base to exchange. Moving on would just send the same request again; instead the 500 reaches
    // the caller, and no address is asked or recorded.
    void failoverNeverResendsAnUnchangedRequest()
    {
        auto &registry = HttpUtil::instance().failoverInterceptor().registry();
        int recorded = 0;
        registry.setUpdateRouting([&recorded](EmbyServer, std::optional<ServerRouting>) {
            ++recorded;
            return finished();
        });
        // The request goes to an address that is neither the main one nor an alternative.
        _server.on("GET", "/emby/System/Info", FakeResponse::of(500));
        const ServerRouting alt{QStringLiteral("r1"), _other.baseUrl().toString(), std::nullopt};
        // The main address differs from _server in both port and path, so the URL requested below
        // cannot match it.
        const EmbyServer server = makeServer(newServerId(), QStringLiteral("http://127.0.0.1:9/elsewhere"), {alt});
        RequestOptions o = serverOptions(server);
        o.extra.set<int>(extra_keys::failoverIndex, -1);
        const Outcome out = runRequest(HttpUtil::instance().get(url("/emby/System/Info"), ClientType::emby, o));
        QVERIFY(errorOf(out));
        QCOMPARE(errorOf(out)->response()->statusCode, 500);
        QCOMPARE(_server.requestCount(), 1);
        QCOMPARE(_other.requestCount(), 0);
        QCOMPARE(recorded, 0);
        registry.setUpdateRouting({});
    }

    void requestsWithoutFailoverIndexLeaveRoutingAlone()
    {
        auto &registry = HttpUtil::instance().failoverInterceptor().registry();
        _server.on("GET", "/emby/Items", FakeResponse::of(500));
        const ServerRouting alt{QStringLiteral("r1"), _other.baseUrl().toString(), std::nullopt};
        const EmbyServer server = makeServer(newServerId(), _server.baseUrl().toString(), {alt});
        QVERIFY(errorOf(runRequest(HttpUtil::instance().get(url("/emby/Items"), ClientType::emby, serverOptions(server)))));
        QCOMPARE(_other.requestCount(), 0);
        // The id is new, so no earlier test can have settled this server, and the request itself
        // must not have done so either.
        QVERIFY(!registry.isSettled(*server.id()));
    }

    // ---- response cache

    void cacheFirstAsksTheServerOnce()
    {
        // Counted in the handler: a request answered from the cache leaves the number as it is.
        int hits = 0;
        _server.on("GET", "/emby/Users/uid-1/Items", [&hits](const FakeRequest &) {
            ++hits;
            return FakeResponse::json(R"({"Items":[{"Name":"A"}],"TotalRecordCount":1})");
        });
        const EmbyServer server = makeServer(newServerId(), _server.baseUrl().toString());
        RequestOptions o = serverOptions(server);
        o.extra.set<CacheMode>(extra_keys::cacheMode, CacheMode::cacheFirst);
        const Outcome first = runRequest(HttpUtil::instance().get(url("/emby/Users/uid-1/Items"), ClientType::emby, o));
        QVERIFY(okOf(first));
        // The entry is written without the answer waiting for it.
        const QString key = CacheInterceptor::getKey(okOf(first)->requestOptions);
        // Polls until the background write is done. Asking again without this wait could find no
        // entry yet and go to the server a second time.
        QTRY_VERIFY(ResponseCacheManager::instance().hasEntry(key));
        const Outcome second = runRequest(HttpUtil::instance().get(url("/emby/Users/uid-1/Items"), ClientType::emby, o));
        QVERIFY(okOf(second));
        QCOMPARE(hits, 1);
        QCOMPARE(okOf(second)->statusCode, 200);
        // An entry keeps neither status nor reason phrase, as its five keys below show. An answer
        // from the cache therefore reports 200 with an empty message.
        QVERIFY(okOf(second)->statusMessage.isEmpty());
        QCOMPARE(*okOf(second)->json(), *okOf(first)->json());
        // The two lookups differ in case on purpose of the check: header names must be found
        // regardless of case, also after they have been stored and read back.
        QCOMPARE(okOf(second)->headers.value("Content-Type"), okOf(first)->headers.value("content-type"));

        // The entry file is the entry's JSON with its five keys in order.
        const QString file = ResponseCacheManager::instance().entryFilePath(key);
        QVERIFY(!file.isEmpty());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const Json entry = json::parse(f.readAll());
        QStringList keys;
        for (auto it = entry.begin(); it != entry.end(); ++it)
            keys << QString::fromStdString(it.key());
        // The keys must come in the order they were written. A JSON type that sorts its keys would
        // give contentLength, data, date, expireTime, headers and fail here.
        QCOMPARE(keys, (QStringList{"date", "expireTime", "data", "headers", "contentLength"}));
        // The request set no expiry time, and that is stored as an explicit null rather than by
        // leaving the key out.
        QVERIFY(entry["expireTime"].is_null());
        // The body was a JSON object, yet the entry holds an array: the body is not embedded as
        // the JSON it contains.
        QVERIFY(entry["data"].is_array());
    }

    void cacheOnlyMissFailsWithoutNetwork_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("cacheOnly") << int(CacheMode::cacheOnly);
        QTest::newRow("ignoring expiry") << int(CacheMode::cacheOnlyAndIgnoreExpireTime);
    }
    // The route exists and would answer with success, so a request that slipped through to the
    // network would be noticed both by the outcome and by the count.
    void cacheOnlyMissFailsWithoutNetwork()
    {
        QFETCH(int, mode);
        _server.on("GET", "/never-cached", FakeResponse::json("{}"));
        RequestOptions o;
        o.extra.set<CacheMode>(extra_keys::cacheMode, CacheMode(mode));
        const Outcome out = runRequest(HttpUtil::instance().get(url("/never-cached"), ClientType::emby, o));
        QVERIFY(errorOf(out));
        QVERIFY(errorOf(out)->isNotFoundResponseCache());
        QCOMPARE(errorOf(out)->type(), HttpErrorType::unknown);
        QCOMPARE(_server.requestCount(), 0);
    }

    // What is stored, read back by a cacheOnly request afterwards.
    void whatIsStored_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("stored");
        QTest::newRow("networkOnlyAndUpdate 200") << "GET" << int(CacheMode::networkOnlyAndUpdate) << 200 << true;
        QTest::newRow("networkOnly 200") << "GET" << int(CacheMode::networkOnly) << 200 << false;
        // 201 is a success for the caller, as the test checks, but it is not stored.
        QTest::newRow("cacheFirst 201") << "GET" << int(CacheMode::cacheFirst) << 201 << false;
        QTest::newRow("POST cacheFirst") << "POST" << int(CacheMode::cacheFirst) << 200 << false;
    }
    void whatIsStored()
    {
        QFETCH(QString, method);
        QFETCH(int, mode);
        QFETCH(int, status);
        QFETCH(bool, stored);
        // The cache is not emptied between rows, so each row gets a path of its own made from its
        // name, for example /stored/cacheFirst_201. With a shared path the entry of the first row
        // would be found by the others.
        const QString path = QStringLiteral("/stored/") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
        // The route is set with an empty method so that it serves the GET rows as well as the POST
        // row.
        _server.on("", path, FakeResponse::json(R"({"v":1})", status));
        RequestOptions o;
        o.extra.set<CacheMode>(extra_keys::cacheMode, CacheMode(mode));
        QVERIFY(okOf(runRequest(HttpUtil::instance().request(url(path), method, std::monostate{}, o))));
        RequestOptions read;
        read.extra.set<CacheMode>(extra_keys::cacheMode, CacheMode::cacheOnly);
        // The request is sent a second time to obtain the finished options, from which the key is
        // computed. The options built above will not do, since the identification adds query items
        // that count towards the key.
        const QString key = CacheInterceptor::getKey(okOf(runRequest(HttpUtil::instance().request(
                                                              url(path), method, std::monostate{}, o)))
                                                         ->requestOptions);
        // A write can be waited for, but its absence cannot. The rows that store nothing therefore
        // allow 50 ms for an unwanted write to finish before the cache is read.
        if (stored)
            QTRY_VERIFY(ResponseCacheManager::instance().hasEntry(key));
        else
            QTest::qWait(50);
        const Outcome out = runRequest(HttpUtil::instance().get(url(path), ClientType::emby, read));
        QCOMPARE(bool(okOf(out)), stored);
    }

    void expiredEntryGoesToTheNetwork()
    {
        int hits = 0;
        _server.on("GET", "/expiring", [&hits](const FakeRequest &) {
            ++hits;
            // The body carries the number of the hit, so the test can tell the first answer from
            // the second.
            return FakeResponse::json(QByteArray(R"({"n":)") + QByteArray::number(hits) + "}");
        });
        RequestOptions o;
        o.extra.set<CacheMode>(extra_keys::cacheMode, CacheMode::cacheFirst);
        // Already five seconds in the past when the request is sent: the entry is stored as usual
        // but has expired from the start, and no waiting is needed.
        o.extra.set<QDateTime>(extra_keys::cacheExpireTime, QDateTime::currentDateTimeUtc().addSecs(-5));
        const Outcome first = runRequest(HttpUtil::instance().get(url("/expiring"), ClientType::emby, o));
        QVERIFY(okOf(first));
        QTRY_VERIFY(ResponseCacheManager::instance().hasEntry(CacheInterceptor::getKey(okOf(first)->requestOptions)));
        const Outcome second = runRequest(HttpUtil::instance().get(url("/expiring"), ClientType::emby, o));
        QVERIFY(okOf(second));
        QCOMPARE(hits, 2);
        // The value 2 shows that the fresh answer was returned and not the stored one.
        QCOMPARE(okOf(second)->json()->at("n"), Json(2));
        // An expired entry still serves a request that ignores expiry.
        RequestOptions ignore;
        ignore.extra.set<CacheMode>(extra_keys::cacheMode, CacheMode::cacheOnlyAndIgnoreExpireTime);
        // Repeating this is harmless, since the mode does not use the network; the hit count
        // therefore stays at 2 however many tries it takes.
        QTRY_VERIFY(okOf(runRequest(HttpUtil::instance().get(url("/expiring"), ClientType::emby, ignore))));
        QCOMPARE(hits, 2);
    }

    void switchedOffCacheIsNeitherReadNorWritten()
    {
        int hits = 0;
        _server.on("GET", "/switched", [&hits](const FakeRequest &) {
            ++hits;
            return FakeResponse::json(R"({"fresh":true})");
        });
        RequestOptions first;
        first.extra.set<CacheMode>(extra_keys::cacheMode, CacheMode::cacheFirst);
        const Outcome stored = runRequest(HttpUtil::instance().get(url("/switched"), ClientType::emby, first));
        QVERIFY(okOf(stored));
        const QString key = CacheInterceptor::getKey(okOf(stored)->requestOptions);
        // The entry has to exist before the cache is switched off. Otherwise the miss below could
        // simply mean that nothing had been stored.
        QTRY_VERIFY(ResponseCacheManager::instance().hasEntry(key));

        // Replaces the settings for the whole process until the provider is cleared at the end of
        // the slot.
        network_context::setSettingsProvider([] {
            NetworkSettings s;
            s.enableResponseCache = false;
            return s;
        });
        RequestOptions only;
        only.extra.set<CacheMode>(extra_keys::cacheMode, CacheMode::cacheOnly);
        const Outcome miss = runRequest(HttpUtil::instance().get(url("/switched"), ClientType::emby, only));
        QVERIFY(errorOf(miss));
        QVERIFY(errorOf(miss)->isNotFoundResponseCache());
        QCOMPARE(hits, 1);
        // The same cacheFirst request that could have been served from the stored entry now goes
        // to the server, which raises the count to 2.
        QVERIFY(okOf(runRequest(HttpUtil::instance().get(url("/switched"), ClientType::emby, first))));
        QCOMPARE(hits, 2);
        network_context::setSettingsProvider({});
    }

    // Computes keys from hand-made options without sending anything. If token or language were
    // left out of the key, one user could be shown the entries of another, or texts in the wrong
    // language.
    void keysDependOnTokenAndLanguage()
    {
        RequestOptions a;
        a.path = QStringLiteral("http://127.0.0.1/emby/Items");
        a.queryParameters = {{"X-Emby-Token", QStringLiteral("t1")}, {"X-Emby-Language", QStringLiteral("en-us")}};
        // Both variants are copies that differ from a in a single value, so a changed key can be
        // traced to that value.
        RequestOptions b = a;
        b.queryParameters[0].value = QStringLiteral("t2");
        RequestOptions c = a;
        c.queryParameters[1].value = QStringLiteral("zh-cn");
        QCOMPARE(CacheInterceptor::getKey(a), CacheInterceptor::getKey(a));
        QVERIFY(CacheInterceptor::getKey(a) != CacheInterceptor::getKey(b));
        QVERIFY(CacheInterceptor::getKey(a) != CacheInterceptor::getKey(c));
        // A version-5 UUID of the URL name space, as any conforming implementation gives it.
        RequestOptions known;
        known.path = QStringLiteral("http://www.example.com/");
        // 32 hexadecimal digits and four hyphens make 36 characters, so the key has no braces
        // around it. The version digit opens the third group, at index 8 + 1 + 4 + 1 = 14.
        QCOMPARE(CacheInterceptor::getKey(known).size(), 36);
        QCOMPARE(CacheInterceptor::getKey(known).at(14), QLatin1Char('5'));
    }

    // ---- danmaku signing

    void danmakuRequestsAreSigned()
    {
        const QString appId = QStringLiteral("abcde12345");
        const QString secret = QStringLiteral("S3cretS3cretS3cretS3cretS3cret12");
        DanmuInterceptor &step = HttpUtil::instance().danmuInterceptor();
        step.setCredentials(appId, secret);
        // A fixed clock makes the timestamp, and with it the signature, the same in each run.
        step.setClock([] { return qint64(1700000000); });
        // The fake computes the signature on its own from the headers and the path it received,
        // and answers 403 if it differs. The success checked below is therefore already proof of a
        // correct signature.
        _server.onPrefix("GET", "/api/v2/", [appId, secret](const FakeRequest &r) {
            // The parts are joined without separators: app id, timestamp, path, secret. The path
            // is taken as it was sent, still encoded and without the query.
            const QByteArray text = appId.toUtf8() + r.header("X-Timestamp") + r.rawPath + secret.toUtf8();
            const QByteArray expected = QCryptographicHash::hash(text, QCryptographicHash::Sha256).toBase64();
            const bool good = r.header("X-Appid") == appId.toUtf8() && r.header("X-Signature") == expected;
            return good ? FakeResponse::json(R"({"ok":true})") : FakeResponse::of(403, "bad signature");
        });
        const Outcome out = runRequest(HttpUtil::instance().get(url("/api/v2/comment/123"), ClientType::danmu,
                                                                std::nullopt, {{"withRelated", QStringLiteral("true")}}));
        QVERIFY(okOf(out));
        const FakeRequest r = _server.lastRequest();
        QCOMPARE(r.header("X-Timestamp"), QByteArray("1700000000"));
        // Danmaku requests name themselves differently from those to the media server, which send
        // "Zelvo Windows/1.2.3" and more.
        QCOMPARE(r.header("User-Agent"), QByteArray("Zelvo/android 1.2.3"));
        // Same path and second: the same signature; the query does not enter it.
        QCOMPARE(QByteArray(r.header("X-Signature")),
                 DanmuInterceptor::signature(appId, 1700000000, "/api/v2/comment/123", secret).toLatin1());
        // A single second more gives another signature, so the timestamp does enter it.
        QVERIFY(DanmuInterceptor::signature(appId, 1700000001, "/api/v2/comment/123", secret)
                != DanmuInterceptor::signature(appId, 1700000000, "/api/v2/comment/123", secret));
    }

    void danmakuWithoutCredentialsIsOff()
    {
        DanmuInterceptor &step = HttpUtil::instance().danmuInterceptor();
        // Clears what the signing test left in the shared interceptor. With both values empty, the
        // request fails before it is sent, even though a route stands ready to answer it.
        step.setCredentials({}, {});
        _server.onPrefix("GET", "/api/v2/", FakeResponse::json("{}"));
        const Outcome out = runRequest(HttpUtil::instance().get(url("/api/v2/search"), ClientType::danmu));
        QVERIFY(errorOf(out));
        QVERIFY(errorOf(out)->message().contains("off"));
        QCOMPARE(_server.requestCount(), 0);
    }
};

// Runs the tests under a QCoreApplication: the network code gets its event loop, and no display is
// needed. The moc file is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TstNetworkChain)
#include "tst_network_chain.moc"
