// HttpClient against the loopback fake server: what goes on the wire, how every outcome becomes a
// response value, and what the log shows (never a credential).
#include "fakehttpserver.h"
#include "httpclient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorotask.h>

namespace {

// One message as the handler received it. The type is kept beside the text because several tests
// check the severity of a line as well as its words.
struct LogLine
{
    QtMsgType type;
    QString text;
};

// A Qt message handler is a plain function without user data, so it finds the buffer to fill
// through this pointer. Null means that nobody is collecting, and the message is then dropped.
QList<LogLine> *g_log = nullptr;

// Does not pass messages on to the handler it replaced, so what is logged during a capture ends up
// in the buffer and not in the test output.
void captureMessages(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (g_log)
        g_log->append({type, text});
}

// Collects the message log while alive.
class LogCapture
{
public:
    // The buffer is set before the handler goes in, so the first message already has a place to
    // go. The handler that was active is kept for the destructor.
    LogCapture()
    {
        g_log = &lines;
        _previous = qInstallMessageHandler(captureMessages);
    }
    // Puts the old handler back first, then clears the pointer into this object. Captures may be
    // nested, but the inner one takes the messages over, and its end leaves the pointer null: the
    // outer one collects nothing after that.
    ~LogCapture()
    {
        qInstallMessageHandler(_previous);
        g_log = nullptr;
    }
    // Joins the texts into one string so that a single search covers the whole log. A message may
    // hold line breaks of its own, so a line of this string is not necessarily one message.
    QString all() const
    {
        QStringList t;
        for (const auto &l : lines)
            t << l.text;
        return t.join('\n');
    }
    // The global pointer refers to this member, so a capture has to stay where it was constructed
    // for as long as it lives.
    QList<LogLine> lines;

private:
    QtMessageHandler _previous = nullptr;
};

}   // namespace

// Qt Test runs the private slots in the order declared here, with initTestCase first, and calls a
// test once for each row that the slot of the same name ending in _data adds. The calls are
// coroutines; QCoro::waitFor runs an event loop until one has finished and returns its response
// value.
class TestHttpClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void defaultHeadersOnEveryRequest();
    void extraHeadersAndUserAgentForOneRequest();
    void methodsAndBodies_data();
    void methodsAndBodies();
    void unknownMethodSendsNothing();
    void urlWithQuery_data();
    void urlWithQuery();
    void queryReachesTheServer();
    void timeouts_data();
    void timeouts();
    void failuresBecomeResponses();
    void answersThatAreGivenUp_data();
    void answersThatAreGivenUp();
    void credentialBodiesStayHome_data();
    void credentialBodiesStayHome();
    void givingUpStopsTheReading_data();
    void givingUpStopsTheReading();
    void errorMessage_data();
    void errorMessage();
    void toJsonObject_data();
    void toJsonObject();
    void responseHeaders();
    void tlsPolicy();
    void logShowsNoCredentials();
    void logFormats();
    void bodyLogging_data();
    void bodyLogging();
    void clientGoneDuringACall();

private:
    // Shared by the tests, so routes and recorded requests outlive the test that made them. A test
    // that looks at requests either clears them first or compares with a count taken before its
    // call.
    FakeHttpServer _server;
};

void TestHttpClient::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so none of them runs without a
    // listening server.
    QVERIFY2(_server.listen(), qPrintable(_server.errorString()));
}

void TestHttpClient::defaultHeadersOnEveryRequest()
{
    HttpClient client;
    // Logging is on in a new client, as the time-out and log tests rely on. Tests that don't read
    // the log switch it off.
    client.setLoggingEnabled(false);
    _server.clearRequests();
    _server.on("GET", "/h", FakeResponse::json("{}"));
    const auto r = QCoro::waitFor(client.get(_server.url("/h").toString()));
    QVERIFY(r.isSuccess());
    const FakeRequest req = _server.lastRequest();
    QCOMPARE(req.header("Accept"), QByteArray("application/json, text/plain, */*"));
    QCOMPARE(req.header("Content-Type"), QByteArray("application/json"));   // also on GET
    // The expected text takes the Qt version from the headers this test is compiled with; the
    // neighbouring literals are joined at compile time.
    QCOMPARE(req.header("User-Agent"), QByteArray("HttpClient/2.0 (Qt " QT_VERSION_STR ")"));
    // A new client has no credentials of its own: the header appears only after setDefaultHeaders
    // or as an extra header of a call.
    QVERIFY(!req.hasHeader("Authorization"));
    QCOMPARE(req.httpVersion, QByteArray("HTTP/1.1"));
}

void TestHttpClient::extraHeadersAndUserAgentForOneRequest()
{
    HttpClient client;
    client.setLoggingEnabled(false);
    // The user agent is set before the default headers on purpose of the check below:
    // setDefaultHeaders must add to what is there, so Zelvo/1.0 still has to be sent by the second
    // call.
    client.setUserAgent("Zelvo/1.0");
    client.setDefaultHeaders({{"Authorization", "MediaBrowser Token=\"abc\""}});
    _server.on("GET", "/h", FakeResponse::json("{}"));
    _server.clearRequests();

    // One extra header replaces a default and the other is new, which covers both ways an extra
    // can combine with the defaults.
    QCoro::waitFor(client.get(_server.url("/h").toString(), {{"User-Agent", "Once/1"}, {"X-Extra", "1"}}));
    QCOMPARE(_server.lastRequest().header("User-Agent"), QByteArray("Once/1"));
    QCOMPARE(_server.lastRequest().header("X-Extra"), QByteArray("1"));
    // A single value shows that the extra header took the place of the default. Appending it would
    // put two User-Agent values on the wire.
    QCOMPARE(_server.lastRequest().headerValues("User-Agent").size(), 1);

    // The same call without extras: the default user agent is back and X-Extra is gone, so extras
    // are not stored in the client.
    QCoro::waitFor(client.get(_server.url("/h").toString()));
    QCOMPARE(_server.lastRequest().header("User-Agent"), QByteArray("Zelvo/1.0"));
    QVERIFY(!_server.lastRequest().hasHeader("X-Extra"));
    // Merging kept the other defaults.
    QCOMPARE(_server.lastRequest().header("Authorization"), QByteArray("MediaBrowser Token=\"abc\""));
    QCOMPARE(_server.lastRequest().header("Accept"), QByteArray("application/json, text/plain, */*"));
}

// The method travels as an int because that is what request() is given. The rows without a body
// expect the server to receive an empty one.
void TestHttpClient::methodsAndBodies_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("GET") << int(HttpClient::Get) << QByteArray("GET") << QByteArray();
    QTest::newRow("POST") << int(HttpClient::Post) << QByteArray("POST") << QByteArray("{\"a\":1}");
    QTest::newRow("PUT") << int(HttpClient::Put) << QByteArray("PUT") << QByteArray("put body");
    QTest::newRow("DELETE") << int(HttpClient::Delete) << QByteArray("DELETE") << QByteArray();
    QTest::newRow("PATCH") << int(HttpClient::Patch) << QByteArray("PATCH") << QByteArray("patch body");
}

void TestHttpClient::methodsAndBodies()
{
    QFETCH(int, method);
    QFETCH(QByteArray, verb);
    QFETCH(QByteArray, body);
    HttpClient client;
    client.setLoggingEnabled(false);
    // The route answers whatever verb arrives, so a wrong verb shows up in the comparison of the
    // verb below and not as an unanswered route.
    _server.on("*", "/m", FakeResponse::text("done"));
    _server.clearRequests();
    const auto r = QCoro::waitFor(client.request(method, _server.url("/m").toString(), body));
    QCOMPARE(r.statusCode, 200);
    QCOMPARE(r.body, QByteArray("done"));
    QCOMPARE(_server.lastRequest().method, verb);
    QCOMPARE(_server.lastRequest().body, body);
}

void TestHttpClient::unknownMethodSendsNothing()
{
    HttpClient client;
    client.setLoggingEnabled(false);
    QSignalSpy started(&client, &HttpClient::requestStarted);
    QSignalSpy finished(&client, &HttpClient::requestFinished);
    _server.clearRequests();
    // 9 is none of the client's method values, so no network request can be made from it. The call
    // still returns a response: status 0 with an error text, not an exception or a task that never
    // ends.
    const auto r = QCoro::waitFor(client.request(9, _server.url("/m").toString()));
    QCOMPARE(r.statusCode, 0);
    QCOMPARE(r.networkError, int(QNetworkReply::UnknownNetworkError));
    QCOMPARE(r.errorString, QStringLiteral("Failed to create network request"));
    QVERIFY(!r.isSuccess());
    // The start is announced before the method turns out to be unknown, and no finish follows.
    // Code that pairs the two signals has to allow for this case.
    QCOMPARE(started.count(), 1);
    QCOMPARE(finished.count(), 0);
    // Gives a request sent by mistake time to reach the server; counting at once could miss it.
    QTest::qWait(50);
    QCOMPARE(_server.requestCount(), 0);
}

void TestHttpClient::urlWithQuery_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QString>("expected");

    // An empty map means leave the address alone, while a map with entries takes the place of the
    // whole query: old=1 survives here and is gone in the next row.
    QTest::newRow("empty map keeps the url") << "http://h/p?old=1" << QVariantMap() << "http://h/p?old=1";
    QTest::newRow("entries replace an old query") << "http://h/p?old=1" << QVariantMap{{"a", "x"}} << "http://h/p?a=x";
    // QVariantMap is sorted by key, so b, although written first, comes out after a. The order of
    // insertion is lost before urlWithQuery sees the map.
    QTest::newRow("key order, integer as text")
        << "http://h/p" << QVariantMap{{"b", 1}, {"a", "x"}} << "http://h/p?a=x&b=1";
    QTest::newRow("string list repeats the key")
        << "http://h/MediaSegments/1" << QVariantMap{{"includeSegmentTypes", QStringList{"Intro", "Outro"}}}
        << "http://h/MediaSegments/1?includeSegmentTypes=Intro&includeSegmentTypes=Outro";
    // A list that is not a string list has no text: the key goes without a value.
    QTest::newRow("variant list gives no value") << "http://h/p" << QVariantMap{{"l", QVariantList{1, 2}}}
                                                 << "http://h/p?l";
    QTest::newRow("commas encoded as every address of the programs has them")
        << "http://h/p" << QVariantMap{{"Fields", "A,B"}} << "http://h/p?Fields=A%2CB";
    // An unencoded hash would start the fragment, and the server would get only the part of the
    // value before it.
    QTest::newRow("hash and space stay inside the value")
        << "http://h/p" << QVariantMap{{"q", "a #b"}} << "http://h/p?q=a%20%23b";
    // Many servers read a bare plus in a query as a space, which would turn C++ into a C followed
    // by two spaces.
    QTest::newRow("plus is sent encoded") << "http://h/p" << QVariantMap{{"q", "C++"}} << "http://h/p?q=C%2B%2B";
    // Left as they are, these characters would split the value into two entries, q=a and b=c.
    QTest::newRow("ampersand and equals stay inside the value")
        << "http://h/p" << QVariantMap{{"q", "a&b=c"}} << "http://h/p?q=a%26b%3Dc";
}

// The function is static and works on text alone, so the host in the rows is never contacted.
void TestHttpClient::urlWithQuery()
{
    QFETCH(QString, url);
    QFETCH(QVariantMap, params);
    QFETCH(QString, expected);
    QCOMPARE(HttpClient::urlWithQuery(url, params), expected);
}

// The other half of the encoding check: the rows above compare the written address, this one
// compares what the server decodes from it, including text outside ASCII.
void TestHttpClient::queryReachesTheServer()
{
    HttpClient client;
    client.setLoggingEnabled(false);
    _server.on("GET", "/q", FakeResponse::json("{}"));
    _server.clearRequests();
    QCoro::waitFor(client.get(_server.url("/q").toString(), {},
                              {{"includeSegmentTypes", QStringList{"Intro", "Outro"}},
                               {"name", QString::fromUtf8("C++ 中文 a&b")},
                               {"ImageTypeLimit", 1}}));
    const FakeRequest req = _server.lastRequest();
    QCOMPARE(req.queryKeys(), QStringList({"ImageTypeLimit", "includeSegmentTypes", "includeSegmentTypes", "name"}));
    QCOMPARE(req.queryItemValues("includeSegmentTypes"), QStringList({"Intro", "Outro"}));
    QCOMPARE(req.queryItem("name"), QString::fromUtf8("C++ 中文 a&b"));
    QCOMPARE(req.queryItem("ImageTypeLimit"), QStringLiteral("1"));
}

void TestHttpClient::timeouts_data()
{
    QTest::addColumn<int>("argument");
    QTest::addColumn<int>("clientTimeout");
    // The call's own time-out when 1 or more, else the client's.
    QTest::newRow("-1 uses the client's") << -1 << 150;
    QTest::newRow("0 uses the client's") << 0 << 150;
    // The client's own limit is ten minutes here, so only the 5 ms of the argument can explain a
    // prompt end.
    QTest::newRow("5 ms of its own") << 5 << 600000;
}

// The route accepts the request and stays silent, so the status 408 checked below is made by the
// client and did not come from the server.
void TestHttpClient::timeouts()
{
    QFETCH(int, argument);
    QFETCH(int, clientTimeout);
    HttpClient client;
    client.setTimeout(clientTimeout);
    _server.on("GET", "/silent", FakeResponse::noAnswer());
    QSignalSpy finished(&client, &HttpClient::requestFinished);
    // The capture starts just before the call, and logging is left on, because the time-out line
    // is part of what is checked.
    LogCapture log;
    const auto r = QCoro::waitFor(client.get(_server.url("/silent").toString(), {}, {}, argument));
    QCOMPARE(r.statusCode, 408);
    QCOMPARE(r.networkError, int(QNetworkReply::TimeoutError));
    // The call's time-out is the whole-answer limit: nothing came within it.
    const QString text = QStringLiteral("The answer did not arrive within %1 ms").arg(argument >= 1 ? argument : clientTimeout);
    QCOMPARE(r.errorString, text);
    QVERIFY(r.body.isEmpty());
    QVERIFY(r.headers.isEmpty());
    QCOMPARE(r.errorMessage(), QStringLiteral("Request failed: %1 (Status: 408)").arg(text));
    // A time-out still counts as a finished request: the signal comes once, with the address as
    // its first argument.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toString(), _server.url("/silent").toString());

    // The checks inside the loop would pass on an empty log too; the flag makes sure that the
    // time-out line was really seen.
    bool timeoutLine = false;
    for (const auto &l : log.lines) {
        if (l.text.contains("[TIMEOUT] HTTP Timeout: GET " + _server.url("/silent").toString())) {
            timeoutLine = true;
            QCOMPARE(l.type, QtWarningMsg);
            QVERIFY(l.text.startsWith("HttpClient: ["));
        }
        QVERIFY2(!l.text.contains("HTTP Response"), qPrintable(l.text));   // no response log on a time-out
    }
    QVERIFY(timeoutLine);
}

void TestHttpClient::failuresBecomeResponses()
{
    HttpClient client;
    client.setLoggingEnabled(false);

    // Refused connection: a port that was just closed.
    FakeHttpServer closed;
    QVERIFY(closed.listen());
    const QString deadUrl = closed.url("/x").toString();
    closed.close();
    const auto refused = QCoro::waitFor(client.get(deadUrl));
    // Without any HTTP answer the status stays 0 and the reason is found in networkError. The
    // error message then falls back to the error text with the status in brackets.
    QCOMPARE(refused.networkError, int(QNetworkReply::ConnectionRefusedError));
    QCOMPARE(refused.statusCode, 0);
    QVERIFY(!refused.isSuccess());
    QVERIFY(refused.errorMessage().startsWith("Request failed: "));
    QVERIFY(refused.errorMessage().endsWith("(Status: 0)"));

    // The connection ends before the body is complete. Part of an answer must not pass for a
    // success, or a caller would work with cut JSON.
    _server.on("GET", "/cut", FakeResponse::closeMidBody(3, "{\"Items\":[]}", "application/json"));
    const auto cut = QCoro::waitFor(client.get(_server.url("/cut").toString()));
    QVERIFY(!cut.isSuccess());

    _server.on("GET", "/e500", FakeResponse::text("server says no", 500));
    const auto e500 = QCoro::waitFor(client.get(_server.url("/e500").toString()));
    QCOMPARE(e500.statusCode, 500);
    // An HTTP error status sets networkError as well, so a non-zero value there does not mean that
    // the server was out of reach. The status and the body are kept, and the body becomes the
    // message.
    QVERIFY(e500.networkError != 0);
    QCOMPARE(e500.errorMessage(), QStringLiteral("server says no"));

    // Success is wider than 200 alone: 204 without a body counts, while 304 below does not.
    _server.on("GET", "/created", FakeResponse::of(204));
    QVERIFY(QCoro::waitFor(client.get(_server.url("/created").toString())).isSuccess());
    _server.on("GET", "/moved", FakeResponse::of(304));
    QVERIFY(!QCoro::waitFor(client.get(_server.url("/moved").toString())).isSuccess());
}

void TestHttpClient::answersThatAreGivenUp_data()
{
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<QStringList>("errors");   // the error text begins with one of them
    // The call's time-out: short where it may be what ends the answer, else far beyond the
    // silence limit, so that a slow machine still sees the reason the row is about.
    QTest::addColumn<int>("timeoutMs");
    // One piece is 18 + 1000 + 3 = 1021 bytes, so a little over a thousand of them pass the limit
    // of 1 MiB.
    const QByteArray item = "{\"Id\":\"x\",\"Name\":\"" + QByteArray(1000, 'n') + "\"},";
    // These texts spell out the limits the test sets: 1 MiB, 1 s of silence and the 3000 ms of
    // some rows. A change to one of those numbers has to be made in both places.
    const QString tooLarge = QStringLiteral("The answer is larger than 1 MiB");
    const QString silent = QStringLiteral("No data for 1 s");
    const QString stillComing = QStringLiteral("The answer was still coming after 3 s");
    // Qt's network thread may keep an endless chunked answer to itself (it reads on while the
    // socket has bytes); the silence limit then ends it.
    QTest::newRow("endless") << FakeResponse::endless(item, "application/json", R"({"Items":[)")
                             << QStringList{tooLarge, silent} << 30000;
    // Handed over slowly, piece by piece: the call's time-out may come first.
    QTest::newRow("endless in tiny chunks") << FakeResponse::endless(R"({"Id":"x"},)", "application/json", "[")
                                            << QStringList{tooLarge, silent, stillComing} << 3000;
    // One byte over the limit, 1048577 against 1048576, so the row tests the edge and not just a
    // very large answer.
    QTest::newRow("announced larger") << FakeResponse::json(QByteArray(1024 * 1024 + 1, ' ')) << QStringList{tooLarge} << 30000;
    // A byte every 50 ms never lets a second of silence pass; the call's time-out ends it, as the
    // whole-answer limit of an answer still coming.
    QTest::newRow("trickling") << FakeResponse::json(QByteArray(100000, ' ')).withStream(1, 50)
                               << QStringList{stillComing, silent} << 3000;
    // Sends 16 of the 64 bytes and would go on only after ten minutes. The silence limit of 1 s
    // comes long before that and before the 30 s of the call.
    QTest::newRow("head, then silence") << FakeResponse::json(QByteArray(64, ' ')).withStream(16, 600000)
                                        << QStringList{silent} << 30000;
}

// An answer without end, one too large for any real one and one that trickles or stops: each
// ends in a failed response within the (here short) limits, with nothing of its body, and the
// client answers the next call as before.
void TestHttpClient::answersThatAreGivenUp()
{
    QFETCH(FakeResponse, answer);
    QFETCH(QStringList, errors);
    QFETCH(int, timeoutMs);
    HttpClient client;
    client.setLoggingEnabled(false);
    client.setTimeout(timeoutMs);
    // Sets the longest silence and the largest answer. The call's time-out is separate from both,
    // and whichever of the three is reached first gives the reason.
    client.setAnswerLimits(std::chrono::seconds(1), 1024 * 1024);
    _server.on("GET", "/given-up", answer);
    _server.on("GET", "/fine", FakeResponse::json(R"({"ok":true})"));
    // The rows share one route and the requests are not cleared, so the count is taken before the
    // call and compared with the one after it.
    const qsizetype before = _server.requestsTo("/given-up").size();

    const auto r = QCoro::waitFor(client.get(_server.url("/given-up").toString()));
    QVERIFY(!r.isSuccess());
    // Only the beginning is compared, because the text may go on after the reason. A row lists
    // several reasons where timing decides which limit is reached first.
    QVERIFY2(std::any_of(errors.cbegin(), errors.cend(), [&](const QString &e) { return r.errorString.startsWith(e); }),
             qPrintable(r.errorString));
    QVERIFY(r.body.isEmpty());
    // The kind of error follows the reason: too much data is a content error, while silence and a
    // late end are both time-outs with status 408.
    if (r.errorString.contains(QLatin1String("larger than"))) {
        QCOMPARE(r.networkError, int(QNetworkReply::UnknownContentError));
    } else {
        QCOMPARE(r.networkError, int(QNetworkReply::TimeoutError));
        QCOMPARE(r.statusCode, 408);
    }
    QVERIFY2(r.errorMessage().startsWith(QLatin1String("Request failed: ")), qPrintable(r.errorMessage()));
    // Exactly one more request: a call that was given up is not quietly sent again.
    QCOMPARE(_server.requestsTo("/given-up").size(), before + 1);

    // Uses the same client, since what is left of the abandoned answer must not disturb its next
    // call.
    const auto next = QCoro::waitFor(client.get(_server.url("/fine").toString()));
    QVERIFY2(next.isSuccess(), qPrintable(next.errorMessage()));
}

// The two password rows differ only in where the redirect leads, and the two rows to another
// address only in the body. Together they show that it takes both, a credential and a foreign
// address, to stop the call.
void TestHttpClient::credentialBodiesStayHome_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("elsewhere");
    QTest::addColumn<bool>("followed");
    const QByteArray login = R"({"Username":"carol","Pw":"pw-carol"})";
    QTest::newRow("a password, to another address") << login << true << false;
    QTest::newRow("a password, on the same server") << login << false << true;
    QTest::newRow("a report, to another address") << QByteArray(R"({"ItemId":"i1"})") << true << true;
}

// A 307 keeps the method and the body; a body with a password or key goes to no other address
// (the call fails naming where the server says it moved), other bodies follow as before.
void TestHttpClient::credentialBodiesStayHome()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, elsewhere);
    QFETCH(bool, followed);
    // A second listener, so its addresses differ from those of the shared server, although both
    // run on this machine.
    FakeHttpServer other;
    QVERIFY(other.listen());
    FakeHttpServer &target = elsewhere ? other : _server;
    target.on("POST", "/landing", FakeResponse::json("{}"));
    _server.on("POST", "/moved", FakeResponse::redirect(307, target.url("/landing").toString().toUtf8()));
    // The shared server keeps its requests from earlier rows, so only the difference says whether
    // this call landed.
    const qsizetype before = target.requestsTo("/landing").size();
    HttpClient client;
    client.setLoggingEnabled(false);
    const auto r = QCoro::waitFor(client.post(_server.url("/moved").toString(), {}, {}, body));
    QCOMPARE(r.isSuccess(), followed);
    const QList<FakeRequest> landed = target.requestsTo("/landing");
    QCOMPARE(landed.size() - before, followed ? 1 : 0);
    if (followed) {
        // The redirected request has to carry the same bytes; arriving with an empty body would
        // not be enough.
        QCOMPARE(landed.last().body, body);
    } else {
        // The text names the address the server pointed to, so a user can see what to correct. The
        // next check makes sure that the password is not shown along with it.
        QVERIFY2(r.errorString.startsWith(
                     QStringLiteral("The server answered that it moved to %1;").arg(target.url("/landing").toString())),
                 qPrintable(r.errorString));
        QVERIFY(!r.errorMessage().contains(QStringLiteral("pw-carol")));
    }
}

// The first two rows send the same answer and differ only in the verb, since giving up must not
// depend on how the answer was asked for.
void TestHttpClient::givingUpStopsTheReading_data()
{
    QTest::addColumn<bool>("post");
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<QString>("error");
    const QByteArray source = "{\"Id\":\"s\",\"Name\":\"" + QByteArray(1000, 'n') + "\"},";
    const FakeResponse endless = FakeResponse::endless(source, "application/json", R"({"MediaSources":[)");
    QTest::newRow("endless, asked with GET") << false << endless << qint64(1024 * 1024)
                                             << "The answer is larger than 1 MiB and was not read";
    // What the player asks the playback information with: a POST.
    QTest::newRow("endless, asked with POST") << true << endless << qint64(1024 * 1024)
                                              << "The answer is larger than 1 MiB and was not read";
    // A megabyte that unpacks into a gibibyte of zeros; the limit lies above the 10 MiB where Qt's
    // own check of packed answers would step in.
    const FakeResponse bomb = FakeResponse::gzipBomb(qint64(1024) * 1024 * 1024);
    QTest::newRow("packed, asked with POST") << true << bomb << qint64(16 * 1024 * 1024)
                                             << "The answer is larger than 16 MiB and was not read";
}

// An answer given up for its size (a server sending without end, a small packed body unpacking
// into gigabytes) ends the call with that reason, at once, not when the connection has stayed
// silent for long; nothing more of it is read: the server sees the connection closed, having sent
// little more than the limit.
void TestHttpClient::givingUpStopsTheReading()
{
    QFETCH(bool, post);
    QFETCH(FakeResponse, answer);
    QFETCH(qint64, maxBytes);
    QFETCH(QString, error);
    // A server and a client of this row only, so that the counts are this answer's.
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.on("*", "/Items/x/PlaybackInfo", answer);
    HttpClient client;
    client.setLoggingEnabled(false);
    // With a minute of silence allowed, a call that stops reading but waits for the connection to
    // go quiet would end late and with another reason than the size.
    client.setAnswerLimits(std::chrono::seconds(60), maxBytes);
    const QString url = server.url("/Items/x/PlaybackInfo").toString();
    const auto r = QCoro::waitFor(post ? client.post(url, {}, {}, QJsonObject{{"IsPlayback", true}}) : client.get(url));
    // Compared in full, unlike in answersThatAreGivenUp: the size is the only reason accepted
    // here.
    QCOMPARE(r.errorString, error);
    QCOMPARE(r.networkError, int(QNetworkReply::UnknownContentError));
    QVERIFY(r.body.isEmpty());
    // Only the endless answer can show whether reading stopped. The packed one is small enough to
    // be sent whole before the limit is reached.
    if (answer.fault == FakeResponse::Fault::Endless) {
        // The server notices the closed connection some time after the call has returned, so the
        // check is repeated for up to 10 s.
        QTRY_VERIFY2_WITH_TIMEOUT(server.openConnections() == 0,
                                  qPrintable(QStringLiteral("the connection is still open, %1 MiB sent so far")
                                                 .arg(server.bytesWritten() / (1024 * 1024))),
                                  10000);
        // The limit, Qt's read buffer and what the system's socket buffers hold.
        QVERIFY2(server.bytesWritten() < maxBytes + 16 * 1024 * 1024,
                 qPrintable(QStringLiteral("%1 bytes sent").arg(server.bytesWritten())));
    }
}

// The body wins when there is one, whatever the status; otherwise the message is built from the
// error text and the status. In the row with %2F, filling in the text and then the status with
// chained arg() calls would take %2 for a placeholder and give a404Fb. The literal of the last row
// is split after \xAE because the e and d that follow are hex digits and would be read as part of
// the escape.
void TestHttpClient::errorMessage_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("errorString");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty body") << 404 << QByteArray() << "Not Found"
                                << "Request failed: Not Found (Status: 404)";
    QTest::newRow("server text wins") << 401 << QByteArray("Access token is invalid or expired.") << "Unauthorized"
                                      << "Access token is invalid or expired.";
    QTest::newRow("error text with an encoded slash keeps it")
        << 404 << QByteArray() << "Error transferring http://h/a%2Fb - server replied: Not Found"
        << "Request failed: Error transferring http://h/a%2Fb - server replied: Not Found (Status: 404)";
    QTest::newRow("body of a success is still its text") << 200 << QByteArray("ok") << "Unknown error"
                                                         << "ok";
    // A server's words never steer how they are drawn.
    QTest::newRow("a right-to-left override in the body")
        << 500 << QByteArray("broke: \xE2\x80\xAE"
                             "edirrevo-LTR")
        << "Internal Server Error"
        << "broke: edirrevo-LTR";
}

void TestHttpClient::errorMessage()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, errorString);
    QFETCH(QString, expected);
    // The response is filled by hand, so the message can depend only on these three fields and on
    // defaults, without a server.
    HttpClient::HttpResponse r;
    r.statusCode = status;
    r.body = body;
    r.errorString = errorString;
    QCOMPARE(r.errorMessage(), expected);
}

// Whatever is not a JSON object gives an empty object, and so does an empty body. A caller that
// has to tell a broken answer from {} must look at the response itself.
void TestHttpClient::toJsonObject_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QJsonObject>("expected");
    QTest::newRow("object") << QByteArray(R"({"a":1})") << QJsonObject{{"a", 1}};
    QTest::newRow("array") << QByteArray("[1,2]") << QJsonObject();
    QTest::newRow("empty") << QByteArray() << QJsonObject();
    QTest::newRow("broken") << QByteArray("{\"a\":") << QJsonObject();
    QTest::newRow("html") << QByteArray("<html>502</html>") << QJsonObject();
}

void TestHttpClient::toJsonObject()
{
    QFETCH(QByteArray, body);
    QFETCH(QJsonObject, expected);
    HttpClient::HttpResponse r;
    r.body = body;
    QCOMPARE(r.toJsonObject(), expected);
}

void TestHttpClient::responseHeaders()
{
    HttpClient client;
    client.setLoggingEnabled(false);
    _server.on("GET", "/hdr", FakeResponse::json("{}").withHeader("X-Dup", "first").withHeader("X-Dup", "second"));
    const auto r = QCoro::waitFor(client.get(_server.url("/hdr").toString()));
    // The charset is part of what the fake server sends with JSON answers; the client hands the
    // header value on unchanged.
    QCOMPARE(r.headers.value("Content-Type").toString(), QStringLiteral("application/json; charset=utf-8"));
    // Qt joins repeated headers into one pair; whichever way, the map holds one value.
    QVERIFY(r.headers.value("X-Dup").toString().contains("second"));
    QVERIFY(r.elapsedMs >= 0);
}

void TestHttpClient::tlsPolicy()
{
    FakeHttpServer tls;
    QVERIFY2(tls.listen(FakeHttpServer::Https), qPrintable(tls.errorString()));
    tls.on("GET", "/s", FakeResponse::json("{\"ok\":true}"));

    HttpClient checking;
    checking.setLoggingEnabled(false);
    const auto refused = QCoro::waitFor(checking.get(tls.url("/s").toString()));
    // The certificate is not accepted by default, and the call fails in the handshake. No HTTP
    // request has been sent by then, which is why the server counts none.
    QCOMPARE(refused.networkError, int(QNetworkReply::SslHandshakeFailedError));
    QVERIFY(!refused.isSuccess());
    QCOMPARE(tls.requestCount(), 0);

    // A separate client with the checks switched off; the setting belongs to the client and not to
    // the process. The count of 1 below is this client's request alone.
    HttpClient trusting;
    trusting.setLoggingEnabled(false);
    trusting.setIgnoreSsl(true);
    const auto accepted = QCoro::waitFor(trusting.get(tls.url("/s").toString()));
    QVERIFY(accepted.isSuccess());
    QCOMPARE(accepted.toJsonObject().value("ok").toBool(), true);
    QCOMPARE(tls.requestCount(), 1);
}

void TestHttpClient::logShowsNoCredentials()
{
    HttpClient client;
    // Each secret has its own letter, so a failing check names the place that leaked: A and B are
    // default headers, C to F are query values.
    client.setDefaultHeaders({{"Authorization", "MediaBrowser Client=\"Zelvo\", Token=\"SECRET-A\""},
                              {"X-Emby-Token", "SECRET-B"}});
    _server.on("GET", "/secure", FakeResponse::text("no", 401));
    LogCapture log;
    const auto r = QCoro::waitFor(client.get(_server.url("/secure").toString(), {},
                                             {{"X-Emby-Token", "SECRET-C"},
                                              {"api_key", "SECRET-D"},
                                              {"ApiKey", "SECRET-E"},
                                              {"X-Emby-Authorization", "MediaBrowser Token=\"SECRET-F\""},
                                              {"UserId", "visible-user"}}));
    // An error answer is used so that the error text, which can contain the address, goes through
    // the log as well.
    QCOMPARE(r.statusCode, 401);
    const QString all = log.all();
    for (const char *secret : {"SECRET-A", "SECRET-B", "SECRET-C", "SECRET-D", "SECRET-E", "SECRET-F"})
        QVERIFY2(!all.contains(QLatin1String(secret)), secret);
    // The names must still be there with a masked value. Leaving the entries out would also hide
    // the secrets but make the log less useful.
    QVERIFY(all.contains("Authorization: ***"));
    QVERIFY(all.contains("X-Emby-Token=***"));
    QVERIFY(all.contains("api_key=***"));
    QVERIFY(all.contains("ApiKey=***"));
    QVERIFY(all.contains("UserId=visible-user"));   // only credentials are masked
    // Masking holds for the response value too, since callers may show its texts to the user.
    QVERIFY(!r.errorString.contains("SECRET"));
    QVERIFY(!r.errorMessage().contains("SECRET"));

    // The request really carried them.
    QCOMPARE(_server.lastRequest().queryItem("X-Emby-Token"), QStringLiteral("SECRET-C"));
    // The same name is used as a header and as a query key with different values, so this shows
    // that neither overwrote the other and that masking changed only the log.
    QCOMPARE(_server.lastRequest().header("X-Emby-Token"), QByteArray("SECRET-B"));
}

void TestHttpClient::logFormats()
{
    HttpClient client;
    _server.on("POST", "/fmt", FakeResponse::json("{\"a\": 1}"));
    _server.on("GET", "/missing", FakeResponse::of(404));
    // The rulers left and right of the section names, 46 and 59 characters wide.
    const QString eq46(46, '='), eq59(59, '=');
    {
        LogCapture log;
        QCoro::waitFor(client.post(_server.url("/fmt").toString(), {}, {}, QJsonObject{{"k", "v"}}));
        // A call at the default level writes six messages: three for the request (start ruler,
        // details, end ruler) and three for the response in the same order. The indexes below rely
        // on this.
        QCOMPARE(log.lines.size(), 6);
        QCOMPARE(log.lines[0].text, "HttpClient: " + eq46 + "RequestStart" + eq59);
        QCOMPARE(log.lines[0].type, QtDebugMsg);
        QVERIFY(QRegularExpression("^HttpClient: \\[\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] -> HTTP Request: POST ")
                    .match(log.lines[1].text)
                    .hasMatch());
        // The headers are listed in the order of their names, so the text can be compared as one
        // piece up to the version in the user agent.
        QVERIFY(log.lines[1].text.contains(
            "\n    [H] Headers: {Accept: application/json, text/plain, */*, Content-Type: application/json, User-Agent: "));
        QVERIFY(log.lines[1].text.endsWith("\n    [B] Body: {\"k\":\"v\"}"));
        QCOMPARE(log.lines[2].text, "HttpClient: " + eq46 + "RequestEnd" + eq59);
        QCOMPARE(log.lines[3].text, "HttpClient: " + eq46 + "ResponseStart" + eq59);
        QCOMPARE(log.lines[4].type, QtInfoMsg);
        QVERIFY2(QRegularExpression("^HttpClient: \\[[0-9:.]{12}\\] \\[OK\\] HTTP Response: POST \\S+/fmt - Status: 200 \\(\\d+ms\\)"
                                    "\n    \\[H\\] Response Headers: \\{")
                     .match(log.lines[4].text)
                     .hasMatch(),
                 qPrintable(log.lines[4].text));
        // The size is that of the body as received, 8 bytes with its space, while the text shown
        // is compacted to 7 characters.
        QVERIFY(log.lines[4].text.endsWith("\n    [B] Response Body (8 bytes): {\"a\":1}"));
        QCOMPARE(log.lines[5].text, "HttpClient: " + eq46 + "ResponseEnd" + eq59);
    }
    {
        LogCapture log;
        QCoro::waitFor(client.get(_server.url("/missing").toString()));
        QCOMPARE(log.lines.size(), 6);
        // The layout is the same as for a success; the severity of the response line and the added
        // error part are what differ.
        QCOMPARE(log.lines[4].type, QtCriticalMsg);
        QVERIFY(log.lines[4].text.contains("[ERR] HTTP Response: GET "));
        QVERIFY(log.lines[4].text.contains(" - Status: 404 ("));
        QVERIFY(log.lines[4].text.contains("\n    [!] Error: "));
    }
    {
        // Below debug level only the response line itself is written, without headers or body.
        client.setLogLevel(3);
        LogCapture log;
        QCoro::waitFor(client.post(_server.url("/fmt").toString(), {}, {}, QJsonObject{{"k", "v"}}));
        // The rulers and the request belong to the debug level and are gone; the response line of
        // a success is info and stays.
        QCOMPARE(log.lines.size(), 1);
        QVERIFY(!log.lines[0].text.contains("[H]"));
        QVERIFY(!log.lines[0].text.contains("[B]"));
        client.setLogLevel(1);
        // Takes the messages over from the capture above, which is still alive but receives
        // nothing from here on.
        LogCapture quiet;
        QCoro::waitFor(client.post(_server.url("/fmt").toString(), {}, {}, QJsonObject{{"k", "v"}}));
        QCOMPARE(quiet.lines.size(), 0);   // a success is info, above critical
        // The switch outranks the level: at level 4 a 404 would be written, but with logging off
        // nothing is.
        client.setLoggingEnabled(false);
        client.setLogLevel(4);
        QCoro::waitFor(client.get(_server.url("/missing").toString()));
        QCOMPARE(quiet.lines.size(), 0);
    }
}

void TestHttpClient::bodyLogging_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("logged");

    // Exactly at the limit for logged bodies; one byte more in the next line is enough for the cut
    // and the note with the total size.
    QByteArray exact(1024, 'x');
    QByteArray over = exact + 'y';
    QByteArray jsonExact = "{\"k\": \"" + QByteArray(1024 - 10, 'j') + "\"}";
    Q_ASSERT(jsonExact.size() == 1024);
    QTest::newRow("1024 bytes logged whole") << exact << QByteArray("text/plain") << QString::fromLatin1(exact);
    QTest::newRow("1025 bytes cut") << over << QByteArray("text/plain")
                                    << QString::fromLatin1(exact) + "... (1025 bytes total)";
    QTest::newRow("1024 bytes of JSON compacted") << jsonExact << QByteArray("application/json")
                                                  << "{\"k\":\"" + QString(1024 - 10, 'j') + "\"}";
    // Shows that the content type is compared without regard to case, and that white space between
    // JSON tokens is dropped.
    QTest::newRow("capital content type compacted") << QByteArray("{ \"a\" : [ 1 , 2 ] }") << QByteArray("APPLICATION/JSON")
                                                    << "{\"a\":[1,2]}";
    // A body that claims to be JSON but cannot be parsed is logged unchanged, so the log still
    // shows what the server really sent.
    QTest::newRow("broken JSON as sent") << QByteArray("{ \"a\" : ") << QByteArray("application/json") << "{ \"a\" : ";
    QTest::newRow("JSON text without a JSON type as sent") << QByteArray("{ \"a\" : 1 }") << QByteArray("text/plain")
                                                           << "{ \"a\" : 1 }";
    // An answer's stream address carries the access token; a login's answer its own.
    QTest::newRow("a token in a JSON answer masked")
        << QByteArray(R"({"DirectStreamUrl":"/Videos/1/stream?Static=true&api_key=tok-secret"})")
        << QByteArray("application/json") << R"({"DirectStreamUrl":"/Videos/1/stream?Static=true&api_key=***"})";
    QTest::newRow("an access token in a JSON answer masked")
        << QByteArray(R"({"AccessToken": "tok-secret", "User": {}})") << QByteArray("application/json")
        << R"({"AccessToken":"***","User":{}})";
    // The limit counts the bytes before masking: the first 19 hold the key, the token and a space,
    // which leaves 1024 - 19 = 1005 of the x. Masking then shortens those 19 to 12, so the logged
    // text is shorter than 1024.
    QTest::newRow("a token in a long text answer masked")
        << QByteArray("api_key=tok-secret " + QByteArray(1100, 'x')) << QByteArray("text/plain")
        << "api_key=*** " + QString(1024 - 19, 'x') + "... (1119 bytes total)";
}

void TestHttpClient::bodyLogging()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, logged);
    HttpClient client;
    _server.on("GET", "/body", FakeResponse::text(body, 200, contentType));
    LogCapture log;
    QCoro::waitFor(client.get(_server.url("/body").toString()));
    QString line;
    for (const auto &l : log.lines)
        if (l.text.contains("HTTP Response:"))
            line = l.text;
    // The size in the line is that of the received body, even where the text after it has been
    // compacted, masked or cut.
    const QString marker = QStringLiteral("\n    [B] Response Body (%1 bytes): ").arg(body.size());
    QVERIFY2(line.contains(marker), qPrintable(line));
    // Compares everything after the marker up to the end of the message, so anything added behind
    // the body would fail as well.
    QCOMPARE(line.mid(line.indexOf(marker) + marker.size()), logged);
}

void TestHttpClient::clientGoneDuringACall()
{
    auto *client = new HttpClient;
    client->setLoggingEnabled(false);
    _server.on("GET", "/slow", FakeResponse::json("{}").withDelay(100));
    bool done = false;
    // Declared before the task because the continuation writes to them by reference, possibly
    // after the client is gone.
    HttpClient::HttpResponse got;
    // waitForRequests is given a total, and the shared server has counted requests of earlier
    // tests, so the wait is for one more than now.
    const int before = _server.requestCount();
    auto task = client->get(_server.url("/slow").toString());
    // The returned task is kept in a variable so that the continuation stays alive until the end
    // of the test.
    auto continuation = task.then([&](const HttpClient::HttpResponse &r) {
        got = r;
        done = true;
    });
    // The client may be deleted only once the request has arrived. Earlier, the test could miss
    // the state it is about, a reply that is still pending.
    QVERIFY2(_server.waitForRequests(before + 1, 20000), "the call did not reach the server");
    delete client;   // the caller's object went away while the reply was pending
    // Longer than the 100 ms the answer is delayed, so the reply would arrive while the event loop
    // runs and the client no longer exists.
    QTest::qWait(300);
    // Nothing crashed; if the call ended, it did so as a failure rather than a success.
    if (done)
        QVERIFY(!got.isSuccess());
}

// Runs the tests in an application without a GUI, so no display is needed. The moc output is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
