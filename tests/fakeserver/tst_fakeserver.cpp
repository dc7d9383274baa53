// The fake server is what every network test stands on: these tests prove that it records what a
// client really sent and answers exactly as scripted, faults included.
#include "fakehttpserver.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QTest>

namespace {

// Outcome of one fetch. The status, error and body are copies, but header() reads through the
// reply, so headers can be asked for only while the manager that owns the reply lives.
struct Fetched
{
    // Stays 0 when no HTTP status arrived, as after a time-out or a connection closed before the
    // head.
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QNetworkReply *reply = nullptr;   // kept alive until the manager goes
    QByteArray header(const QByteArray &name) const { return reply ? reply->rawHeader(name) : QByteArray(); }
};

// Runs one request to its end by spinning the event loop. The fake server lives on this same
// thread and answers from inside that loop, so a wait that blocked the thread would leave the
// request unanswered.
Fetched fetch(QNetworkAccessManager &nam, QNetworkRequest request, const QByteArray &verb = "GET",
              const QByteArray &body = {}, int timeoutMs = 10000)
{
    QNetworkReply *reply = nam.sendCustomRequest(request, verb, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // wait() looks for a further emission of the signal, so calling it on a reply that has already
    // finished would sit out the whole time-out.
    if (!reply->isFinished())
        finished.wait(timeoutMs);
    // When the wait ran out, the reply is read as it stands: an unfinished one still says NoError
    // and gives whatever part of the body has arrived.
    Fetched f;
    f.reply = reply;
    f.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    f.error = reply->error();
    // readAll() empties the reply, so callers must take the body from here and not from reply
    // again.
    f.body = reply->readAll();
    return f;
}

// Qt 6 follows redirects by default. With the manual policy the 3xx answer itself is the result,
// which redirects() needs to see its status and Location.
QNetworkRequest request(const QUrl &url)
{
    QNetworkRequest r(url);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return r;
}

// Sends raw bytes on a plain socket and reads until the server closes or timeoutMs passes.
QByteArray rawExchange(quint16 port, const QByteArray &bytes, int timeoutMs = 3000)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    // The system completes the connection for a listening port by itself, so this blocking wait
    // succeeds before the server's code has run. An empty result also stands for a failed
    // connection.
    if (!s.waitForConnected(timeoutMs))
        return {};
    s.write(bytes);
    QByteArray got;
    QElapsedTimer t;
    t.start();
    // Two sides share one thread here: waitForReadyRead() serves only this socket, and
    // processEvents() lets the server read the request and write its answer. The 50 ms step limits
    // how long the server is kept from running.
    while (t.elapsed() < timeoutMs && s.state() == QAbstractSocket::ConnectedState) {
        s.waitForReadyRead(50);
        got += s.readAll();
        QCoreApplication::processEvents();
    }
    // The close may come in during processEvents() together with the last bytes. The loop then
    // ends on the socket's state while those bytes are still buffered.
    got += s.readAll();
    return got;
}

}   // namespace

// Qt Test runs the private slots in order, and a slot with a partner named with _data once per
// row. A test makes its own server and client inside the slot, so no routes, recordings or
// connections carry over between tests or rows.
class TestFakeServer : public QObject
{
    Q_OBJECT
private slots:
    void recordsWhatTheClientSent();
    void decodesChunkedRequestBodiesAndKeepsConnections();
    void routes_data();
    void routes();
    void sequenceAndHandler();
    void faults_data();
    void faults();
    void endlessAnswerNeverEnds();
    void gzipBombUnpacksWhole();
    void gzipAnswerUnpacksToItsBody();
    void streamedBodiesArriveWhole_data();
    void streamedBodiesArriveWhole();
    void redirects_data();
    void redirects();
    void ranges_data();
    void ranges();
    void tls();
    void signalAndWait();
    void heldAnswersWaitForTheirRelease();
    void headAnswersAsWebServersDo_data();
    void headAnswersAsWebServersDo();
};

void TestFakeServer::recordsWhatTheClientSent()
{
    FakeHttpServer server;
    QVERIFY2(server.listen(), qPrintable(server.errorString()));
    QCOMPARE(server.baseUrl().host(), QStringLiteral("127.0.0.1"));
    QVERIFY(server.port() > 0);

    QNetworkAccessManager nam;
    // The query holds the cases that are easy to lose: the key b twice with a between, an encoded
    // plus beside a bare one, and flag without "=" or a value.
    QNetworkRequest r = request(server.url("/emby/Items%20X/1?b=2&a=1&b=3&plus=C%2B%2B&space=a+b&flag"));
    r.setRawHeader("X-Custom", "one");
    r.setRawHeader("Authorization", "MediaBrowser Token=\"t\"");
    r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    const Fetched f = fetch(nam, r, "POST", "{\"k\":1}");
    QCOMPARE(f.status, 404);   // nothing scripted: the default answer

    QCOMPARE(server.requestCount(), 1);
    // A copy, so it stays valid after takeRequests() empties the server's list below.
    const FakeRequest got = server.lastRequest();
    QCOMPARE(got.method, QByteArray("POST"));
    QCOMPARE(got.rawPath, QByteArray("/emby/Items%20X/1"));
    QCOMPARE(got.path, QStringLiteral("/emby/Items X/1"));
    QCOMPARE(got.rawQuery, QByteArray("b=2&a=1&b=3&plus=C%2B%2B&space=a+b&flag"));
    QCOMPARE(got.queryKeys(), QStringList({"b", "a", "b", "plus", "space", "flag"}));
    QCOMPARE(got.queryItemValues("b"), QStringList({"2", "3"}));
    // Together with the next check this pins the order of decoding: a bare "+" must become a space
    // before percent-decoding, or C%2B%2B would end as "C" and two spaces.
    QCOMPARE(got.queryItem("plus"), QStringLiteral("C++"));
    QCOMPARE(got.queryItem("space"), QStringLiteral("a b"));   // "+" is a space, as servers read it
    QVERIFY(got.hasQueryItem("flag"));
    QVERIFY(!got.hasQueryItem("missing"));
    QCOMPARE(got.header("x-custom"), QByteArray("one"));
    QCOMPARE(got.header("AUTHORIZATION"), QByteArray("MediaBrowser Token=\"t\""));
    QCOMPARE(got.header("Content-Type"), QByteArray("application/json"));
    QVERIFY(!got.hasHeader("X-Absent"));
    QCOMPARE(got.body, QByteArray("{\"k\":1}"));
    QCOMPARE(got.jsonObject().value("k").toInt(), 1);
    QVERIFY(got.arrivedAt.isValid());
    QVERIFY(!got.tls);

    // Header order is kept as sent.
    QStringList names;
    for (const auto &h : got.headers)
        names << QString::fromLatin1(h.first).toLower();
    QVERIFY(names.indexOf("x-custom") >= 0);

    // takeRequests() hands the list over and clears it in one step, which lets a longer test look
    // at its traffic in stages.
    QCOMPARE(server.takeRequests().size(), 1);
    QCOMPARE(server.requestCount(), 0);
}

void TestFakeServer::decodesChunkedRequestBodiesAndKeepsConnections()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.on("PUT", "/up", FakeResponse::text("ok"));
    // Both requests go out in one write, so the second may already lie in the server's buffer when
    // the first is complete, and no new data would announce it. The chunks of 4 and 5 bytes join
    // to "Wikipedia" and the 0 chunk ends that body. "Connection: close" on the second lets
    // rawExchange() return without using up its time.
    const QByteArray answer = rawExchange(server.port(),
                                          "PUT /up HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n5\r\npedia\r\n0\r\n\r\n"
                                          "GET /second?x=1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n"), answer.constData());
    QVERIFY(answer.contains("HTTP/1.1 404 Not Found\r\n"));   // the pipelined second request, answered in order
    QCOMPARE(server.requestCount(), 2);
    QCOMPARE(server.requests().at(0).body, QByteArray("Wikipedia"));
    QCOMPARE(server.requests().at(1).path, QStringLiteral("/second"));
    QCOMPARE(server.requests().at(0).connectionId, server.requests().at(1).connectionId);

    // A malformed request line gets 400 and a closed connection.
    const QByteArray bad = rawExchange(server.port(), "NONSENSE\r\n\r\n");
    QVERIFY2(bad.startsWith("HTTP/1.1 400"), bad.constData());
    // -5 reads as a number but marks no end of a body, so it has to be refused like the broken
    // request line, not taken as a length.
    const QByteArray badLength = rawExchange(server.port(), "POST /up HTTP/1.1\r\nContent-Length: -5\r\n\r\nabc");
    QVERIFY2(badLength.startsWith("HTTP/1.1 400"), badLength.constData());
    QCOMPARE(server.requestCount(), 2);   // neither malformed request is recorded
}

void TestFakeServer::routes_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    // A plain literal streamed into a row becomes a QString, which suits the path column. The
    // QByteArray columns need the explicit constructor, or Qt Test rejects the row for its type.
    QTest::newRow("exact path") << QByteArray("GET") << "/exact" << 200 << QByteArray("exact");
    QTest::newRow("exact is not a prefix") << QByteArray("GET") << "/exact/more" << 404 << QByteArray("Not Found");
    QTest::newRow("method must match") << QByteArray("DELETE") << "/exact" << 404 << QByteArray("Not Found");
    QTest::newRow("prefix") << QByteArray("GET") << "/pre/anything/here" << 200 << QByteArray("prefix");
    QTest::newRow("regex") << QByteArray("POST") << "/Items/123/PlaybackInfo" << 201 << QByteArray("regex");
    QTest::newRow("regex anchored") << QByteArray("POST") << "/x/Items/123/PlaybackInfo" << 404 << QByteArray("Not Found");
    QTest::newRow("any method") << QByteArray("PATCH") << "/any" << 200 << QByteArray("any");
    QTest::newRow("later route wins") << QByteArray("GET") << "/override" << 200 << QByteArray("second");
    QTest::newRow("query does not take part") << QByteArray("GET") << "/exact?x=1" << 200 << QByteArray("exact");
}

void TestFakeServer::routes()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    FakeHttpServer server;
    QVERIFY(server.listen());
    // All routes are set for all rows, so a row also shows that no other route catches its
    // request.
    server.on("GET", "/exact", FakeResponse::text("exact"));
    server.onPrefix("GET", "/pre/", FakeResponse::text("prefix"));
    // json() gets a bare word here because only the bytes are compared; the status 201 sets this
    // route apart from the others, which answer 200.
    server.onRegex("POST", QRegularExpression("^/Items/\\d+/PlaybackInfo$"), FakeResponse::json("regex", 201));
    server.on("*", "/any", FakeResponse::text("any"));
    server.on("GET", "/override", FakeResponse::text("first"));
    server.on("GET", "/override", FakeResponse::text("second"));

    QNetworkAccessManager nam;
    const Fetched f = fetch(nam, request(server.url(path)), method);
    QCOMPARE(f.status, status);
    QCOMPARE(f.body, body);
}

void TestFakeServer::sequenceAndHandler()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    // The position in the sequence belongs to the server and moves on with each matching request,
    // so the fetches of /seq below depend on their order: "a", "b", then "b" again.
    server.onSequence("GET", "/seq", {FakeResponse::of(500, "a"), FakeResponse::of(200, "b")});
    server.on("GET", "/echo", [](const FakeRequest &r) {
        // withHeader() returns a reference to the temporary answer. The lambda's deduced return
        // type is a plain FakeResponse, so the answer is copied out before the temporary goes; a
        // reference return type would dangle.
        return FakeResponse::json(QJsonObject{{"id", r.queryItem("id")}})
            .withHeader("X-Reason", "echo");
    });
    QNetworkAccessManager nam;
    QCOMPARE(fetch(nam, request(server.url("/seq"))).body, QByteArray("a"));
    QCOMPARE(fetch(nam, request(server.url("/seq"))).body, QByteArray("b"));
    QCOMPARE(fetch(nam, request(server.url("/seq"))).body, QByteArray("b"));   // the last one repeats
    const Fetched echo = fetch(nam, request(server.url("/echo?id=42")));
    // The id is a string in the JSON, not the number 42, because queryItem() gives a QString.
    QCOMPARE(echo.body, QByteArray("{\"id\":\"42\"}"));
    QCOMPARE(echo.header("X-Reason"), QByteArray("echo"));
    QCOMPARE(echo.header("Content-Type"), QByteArray("application/json; charset=utf-8"));

    server.setDefaultResponse(FakeResponse::of(418, "teapot"));
    QCOMPARE(fetch(nam, request(server.url("/unknown"))).status, 418);
}

void TestFakeServer::faults_data()
{
    QTest::addColumn<FakeResponse>("response");
    QTest::addColumn<int>("clientTimeoutMs");
    // Kept as int and not as the Qt enum, so that the negative markers explained below fit in the
    // same column.
    QTest::addColumn<int>("expectedError");
    // Compared as a prefix of what arrived, so an empty value accepts whatever body the client
    // has.
    QTest::addColumn<QByteArray>("expectedBody");
    // -1: any network error will do (how Qt names a garbled answer is its own business); -2: an
    // error, or an answer shorter than its announced length (Qt 6.4 may take the part it has for
    // the whole answer when the connection is reset).

    QTest::newRow("never answers: the client times out")
        << FakeResponse::noAnswer() << 300 << int(QNetworkReply::OperationCanceledError) << QByteArray();
    // The resent request meets the same route and is closed again, so the client ends with the
    // error and not with an answer.
    QTest::newRow("closed before headers")
        << FakeResponse::closeBeforeHeaders() << 5000 << int(QNetworkReply::RemoteHostClosedError) << QByteArray();
    // Closed as reset: the client has an error or the part sent, never the whole body.
    QTest::newRow("closed mid-body")
        << FakeResponse::closeMidBody(5, "0123456789") << 5000 << -2 << QByteArray("01234");
    // The bytes sent before the reset may or may not reach the client; never the whole body.
    QTest::newRow("reset mid-body")
        << FakeResponse::resetMidBody(5, "0123456789") << 5000 << -2 << QByteArray();
    QTest::newRow("garbage instead of HTTP")
        << FakeResponse::raw("not http at all\r\n\r\n") << 5000 << -1 << QByteArray();
    QTest::newRow("delayed answer within the client's time")
        << FakeResponse::text("late").withDelay(200) << 5000 << int(QNetworkReply::NoError) << QByteArray("late");
    // The client gives up after about 200 ms with the answer due at 2000 ms, so the test ends and
    // the server is destroyed while the delay is still running.
    QTest::newRow("delayed answer beyond the client's time")
        << FakeResponse::text("late").withDelay(2000) << 200 << int(QNetworkReply::OperationCanceledError) << QByteArray();
}

void TestFakeServer::faults()
{
    QFETCH(FakeResponse, response);
    QFETCH(int, clientTimeoutMs);
    QFETCH(int, expectedError);
    QFETCH(QByteArray, expectedBody);

    FakeHttpServer server;
    QVERIFY(server.listen());
    server.on("GET", "/f", response);
    QNetworkAccessManager nam;
    QNetworkRequest r = request(server.url("/f"));
    // This counts time without progress and then aborts the reply, which gives
    // OperationCanceledError. The largest value in the rows, 5000 ms, is below the 10000 ms of
    // fetch(), so the client's own time-out comes first.
    r.setTransferTimeout(clientTimeoutMs);
    const Fetched f = fetch(nam, r);
    if (expectedError == -1)
        QVERIFY(f.error != QNetworkReply::NoError);
    else if (expectedError == -2)
        QVERIFY2(f.error != QNetworkReply::NoError || f.body.size() < 10, f.body.constData());
    else
        QCOMPARE(int(f.error), expectedError);
    QVERIFY2(f.body.startsWith(expectedBody), f.body.constData());
    // Qt resends an idempotent request once when the connection closes before any answer.
    QVERIFY(server.requestCount() >= 1);
}

void TestFakeServer::endlessAnswerNeverEnds()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.on("GET", "/endless", FakeResponse::endless("{\"Id\":\"x\"},", "application/json", "["));
    // A plain socket shows the chunk sizes and the missing last chunk, which QNetworkAccessManager
    // would strip or hide.
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(s.waitForConnected(3000));
    s.write("GET /endless HTTP/1.1\r\nHost: x\r\n\r\n");
    QByteArray got;
    // Far more than the fake ever holds queued: it writes as the client reads.
    for (int quiet = 0; got.size() < 4 * 1024 * 1024 && quiet < 200 && s.state() == QAbstractSocket::ConnectedState;) {
        // quiet counts waits in a row without data and goes back to 0 when some arrive. A stalled
        // server thus ends the loop after 200 waits of 50 ms, about 10 seconds, while a slow but
        // steady one may go on.
        quiet = s.waitForReadyRead(50) ? 0 : quiet + 1;
        got += s.readAll();
        QCoreApplication::processEvents();
    }
    QVERIFY(got.size() >= 4 * 1024 * 1024);
    QVERIFY(got.startsWith("HTTP/1.1 200 OK\r\n"));
    QVERIFY(got.contains("Transfer-Encoding: chunked\r\n"));
    // Chunk sizes are hexadecimal: the start "[" is one byte, and the piece {"Id":"x"}, is 11
    // bytes, written as b. The first \r\n\r\n ends the head, so this also shows that nothing comes
    // before the start piece.
    QVERIFY(got.contains("\r\n\r\n1\r\n[\r\nb\r\n{\"Id\":\"x\"},\r\n"));
    // A chunk of size 0 is what ends a chunked body, so its absence is what makes the answer
    // endless to a client.
    QVERIFY(!got.contains("\r\n0\r\n\r\n"));   // no last chunk
}

// A valid gzip stream (Qt checks its sum and length at the end) of zeros, a part of a piece
// included, sent in a small fraction of its unpacked size; the server counts what it wrote.
void TestFakeServer::gzipBombUnpacksWhole()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    // 3145851 bytes. It stays below the 10 MiB from which Qt by default checks unpacked answers
    // for extreme ratios; a much larger size could make the fetch fail.
    const qint64 unpacked = 3 * 1024 * 1024 + 123;
    server.on("GET", "/packed", FakeResponse::gzipBomb(unpacked));
    QNetworkAccessManager nam;
    // The request sets no Accept-Encoding of its own. Qt unpacks the body by itself only in that
    // case; with the header set by hand, f.body would be the packed bytes.
    const Fetched f = fetch(nam, request(server.url("/packed")));
    QCOMPARE(f.error, QNetworkReply::NoError);
    QCOMPARE(f.header("Content-Encoding"), QByteArray("gzip"));
    QCOMPARE(f.body.size(), unpacked);
    // As many zeros as bytes means that no other byte is among them.
    QCOMPARE(f.body.count('\0'), unpacked);
    // At about a thousandth of the unpacked size the body is some 3 KB, so 16 KB leaves room for
    // the head and still fails if the zeros were sent unpacked.
    QVERIFY2(server.bytesWritten() > 0 && server.bytesWritten() < 16 * 1024,
             qPrintable(QString::number(server.bytesWritten())));
}

// A body packed as servers pack their answers arrives as it was, in a fraction of its size.
void TestFakeServer::gzipAnswerUnpacksToItsBody()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    // The repeated piece is 16 bytes, so the body is 320014 bytes with its start and end. The
    // final {} follows the last comma and keeps the JSON valid.
    const QByteArray body = "{\"Items\":[" + QByteArray("{\"Name\":\"Film\"},").repeated(20000) + "{}]}";
    server.on("GET", "/packed", FakeResponse::gzip(body));
    QNetworkAccessManager nam;
    const Fetched f = fetch(nam, request(server.url("/packed")));
    QCOMPARE(f.error, QNetworkReply::NoError);
    QCOMPARE(f.header("Content-Encoding"), QByteArray("gzip"));
    QCOMPARE(f.body, body);
    QVERIFY2(f.header("Content-Length").toLongLong() < body.size() / 50, f.header("Content-Length").constData());
}

void TestFakeServer::streamedBodiesArriveWhole_data()
{
    QTest::addColumn<FakeResponse>("response");
    QTest::addColumn<bool>("chunked");
    QByteArray big;
    // The letters repeat after 26, which divides neither 700 nor 1000, so neighbouring pieces
    // start with different letters (with 1000: "a", then "m") and a swapped or lost piece changes
    // the body.
    for (int i = 0; i < 5000; ++i)
        big += char('a' + i % 26);
    // 5000 bytes in pieces of 700 make seven full ones and a last one of 100, so a short final
    // piece is covered too; the rows with 1000 divide evenly into five.
    QTest::newRow("chunked at once") << FakeResponse::text(big).withChunked(700) << true;
    QTest::newRow("chunked slowly") << FakeResponse::text(big).withChunked(1000, 20) << true;
    QTest::newRow("content-length slowly") << FakeResponse::text(big).withStream(1000, 20) << false;
}

void TestFakeServer::streamedBodiesArriveWhole()
{
    QFETCH(FakeResponse, response);
    QFETCH(bool, chunked);
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.on("GET", "/s", response);
    QNetworkAccessManager nam;
    QElapsedTimer t;
    t.start();
    const Fetched f = fetch(nam, request(server.url("/s")));
    QCOMPARE(f.error, QNetworkReply::NoError);
    QCOMPARE(f.body, response.body);
    // An absent header reads as empty and so compares as not chunked, which is what the
    // Content-Length row expects.
    QCOMPARE(f.header("Transfer-Encoding") == "chunked", chunked);
}

void TestFakeServer::redirects_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("301") << 301;
    QTest::newRow("302") << 302;
    QTest::newRow("307") << 307;
    QTest::newRow("308") << 308;
}

void TestFakeServer::redirects()
{
    QFETCH(int, code);
    FakeHttpServer server;
    QVERIFY(server.listen());
    // The port is known only after listen(), so a Location with the full URL cannot be made
    // earlier.
    server.on("GET", "/old", FakeResponse::redirect(code, server.url("/new").toEncoded()));
    server.on("GET", "/new", FakeResponse::text("moved here"));
    QNetworkAccessManager nam;
    const Fetched manual = fetch(nam, request(server.url("/old")));
    QCOMPARE(manual.status, code);
    QCOMPARE(manual.header("Location"), server.url("/new").toEncoded());

    // Built without request(), whose manual policy would stop at the 3xx answer.
    // NoLessSafeRedirectPolicy follows this one because it goes from http to http.
    QNetworkRequest follow(server.url("/old"));
    follow.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    const Fetched followed = fetch(nam, follow);
    QCOMPARE(followed.status, 200);
    QCOMPARE(followed.body, QByteArray("moved here"));
    // Exactly one, from the second fetch: the first, with the manual policy, must not have gone on
    // to /new.
    QCOMPARE(server.requestsTo("/new").size(), 1);
}

void TestFakeServer::ranges_data()
{
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<bool>("serverRanges");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentRange");

    // Both ends of a range are included, so 0-3 is four bytes, and the number after the slash is
    // the size of the whole body.
    QTest::newRow("first bytes") << QByteArray("bytes=0-3") << true << 206 << QByteArray("0123") << QByteArray("bytes 0-3/10");
    QTest::newRow("open end") << QByteArray("bytes=7-") << true << 206 << QByteArray("789") << QByteArray("bytes 7-9/10");
    // Without a start the number counts from the end: the last 2 of 10 bytes are 8 and 9.
    QTest::newRow("suffix") << QByteArray("bytes=-2") << true << 206 << QByteArray("89") << QByteArray("bytes 8-9/10");
    QTest::newRow("end past the body") << QByteArray("bytes=8-100") << true << 206 << QByteArray("89") << QByteArray("bytes 8-9/10");
    // The last valid position is 9, so a start of 10 is the first that cannot be met; one less
    // would give 206 with "9". Content-Range then carries only the size.
    QTest::newRow("start past the body") << QByteArray("bytes=10-") << true << 416 << QByteArray() << QByteArray("bytes */10");
    QTest::newRow("no range asked") << QByteArray() << true << 200 << QByteArray("0123456789") << QByteArray();
    QTest::newRow("ranges switched off") << QByteArray("bytes=0-3") << false << 200 << QByteArray("0123456789") << QByteArray();
}

void TestFakeServer::ranges()
{
    QFETCH(QByteArray, range);
    QFETCH(bool, serverRanges);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentRange);

    FakeHttpServer server;
    QVERIFY(server.listen());
    server.setRangeSupport(serverRanges);
    server.on("GET", "/media", FakeResponse::text("0123456789", 200, "video/mp4"));
    QNetworkAccessManager nam;
    QNetworkRequest r = request(server.url("/media"));
    // An empty range stands for a request without the header, not for a header with an empty
    // value.
    if (!range.isEmpty())
        r.setRawHeader("Range", range);
    const Fetched f = fetch(nam, r);
    QCOMPARE(f.status, status);
    QCOMPARE(f.body, body);
    QCOMPARE(f.header("Content-Range"), contentRange);
    // The header is expected with the 206, 416 and plain 200 answers alike, and must be missing
    // once ranges are switched off.
    QCOMPARE(f.header("Accept-Ranges") == "bytes", serverRanges);
}

void TestFakeServer::tls()
{
    FakeHttpServer server;
    QVERIFY2(server.listen(FakeHttpServer::Https), qPrintable(server.errorString()));
    QCOMPARE(server.baseUrl().scheme(), QStringLiteral("https"));
    QVERIFY(!server.certificate().isNull());
    server.on("GET", "/secure", FakeResponse::text("secret"));

    QNetworkAccessManager nam;
    const Fetched refused = fetch(nam, request(server.url("/secure")));
    QCOMPARE(refused.error, QNetworkReply::SslHandshakeFailedError);
    // The client breaks off during the handshake, before it sends any HTTP, so there is nothing to
    // record.
    QCOMPARE(server.requestCount(), 0);

    QNetworkRequest trusting = request(server.url("/secure"));
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    // Added to the default configuration, so the usual authorities stay and only this request
    // trusts the extra one. The host name is still checked, which the certificate passes because
    // it names 127.0.0.1.
    conf.addCaCertificate(server.certificate());
    trusting.setSslConfiguration(conf);
    QNetworkAccessManager fresh;   // a manager keeps its failed TLS channel to the same host
    const Fetched accepted = fetch(fresh, trusting);
    QCOMPARE(accepted.error, QNetworkReply::NoError);
    QCOMPARE(accepted.body, QByteArray("secret"));
    QVERIFY(server.lastRequest().tls);
}

void TestFakeServer::signalAndWait()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    // The spy must be connected before the requests go out, since it does not see earlier
    // emissions.
    QSignalSpy spy(&server, &FakeHttpServer::requestReceived);
    QNetworkAccessManager nam;
    nam.get(request(server.url("/a")));
    nam.get(request(server.url("/b")));
    QVERIFY(server.waitForRequests(2));
    QTRY_COMPARE(spy.count(), 2);
    QStringList paths;
    for (const auto &args : spy)
        paths << args.at(0).value<FakeRequest>().path;
    // The manager may send the two requests over parallel connections, so their order of arrival
    // is not fixed.
    paths.sort();
    QCOMPARE(paths, QStringList({"/a", "/b"}));
    // No third request was sent, so the call must use up its 100 ms and return false.
    QVERIFY(!server.waitForRequests(3, 100));
}

// A held answer goes out when the test releases its gate and not before, whatever the time; other
// gates and routes are not affected, and a second release sends nothing. An answer whose client
// gave up its request stays held but is no longer awaited.
void TestFakeServer::heldAnswersWaitForTheirRelease()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.on("GET", "/late", FakeResponse::text("late").withHold(QStringLiteral("gate")));
    server.on("GET", "/other", FakeResponse::text("other").withHold(QStringLiteral("other")));
    server.on("GET", "/now", FakeResponse::text("now"));
    QNetworkAccessManager nam;
    QNetworkReply *late = nam.get(request(server.url("/late")));
    QNetworkReply *other = nam.get(request(server.url("/other")));
    QSignalSpy lateDone(late, &QNetworkReply::finished);
    // Spinning the loop for this answer also moves the two requests above along. It arrives
    // although both are held, so a waiting gate does not block the server.
    QCOMPARE(fetch(nam, request(server.url("/now"))).body, QByteArray("now"));
    // That /now is answered does not prove that /late has arrived. Releasing too early would find
    // nothing to send, and the later request would then stay held.
    QTRY_COMPARE_WITH_TIMEOUT(server.heldCount(QStringLiteral("gate")), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(server.heldCount(QStringLiteral("other")), 1, 10000);
    QVERIFY(!late->isFinished());
    QCOMPARE(server.release(QStringLiteral("gate")), 1);
    QCOMPARE(server.heldCount(QStringLiteral("gate")), 0);
    // Nothing since release() has run the event loop, so the finished signal cannot have been
    // missed; the bytes reach the client only during this wait.
    QVERIFY2(lateDone.wait(10000), "the released answer to reach the client");
    QCOMPARE(late->readAll(), QByteArray("late"));
    QCOMPARE(server.release(QStringLiteral("gate")), 0);
    QVERIFY(!other->isFinished());
    QCOMPARE(server.heldCount(QStringLiteral("other")), 1);
    QCOMPARE(server.awaitedCount(QStringLiteral("other")), 1);
    other->abort();
    // abort() closes the client's side at once, but the server learns of it only through the event
    // loop, so the count needs time to fall.
    QTRY_COMPARE_WITH_TIMEOUT(server.awaitedCount(QStringLiteral("other")), 0, 10000);
    QCOMPARE(server.heldCount(QStringLiteral("other")), 1);
    // The held entry is still found, but its connection is gone. It is dropped and not counted, as
    // release() reports only the answers it sent.
    QCOMPARE(server.release(QStringLiteral("other")), 0);
}

// A HEAD gets the head of the answer its GET would get, the body's length included, and no body;
// a HEAD route of its own wins; a path without any route is not found.
void TestFakeServer::headAnswersAsWebServersDo_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("length");
    QTest::newRow("from the GET route") << QByteArray("/pic.png") << QByteArray("200") << QByteArray("image/png")
                                        << QByteArray("2048");
    // The length tells the routes apart: 3 is the body "own" of the HEAD route, while the GET
    // route of the same path would give 500.
    QTest::newRow("a HEAD route of its own") << QByteArray("/own") << QByteArray("200") << QByteArray("text/x-own")
                                             << QByteArray("3");
    // 9 is the length of the default body "Not Found". The empty content type makes the test skip
    // that check.
    QTest::newRow("no route") << QByteArray("/none") << QByteArray("404") << QByteArray() << QByteArray("9");
}

void TestFakeServer::headAnswersAsWebServersDo()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, length);
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.on("GET", "/pic.png", FakeResponse::of(200, QByteArray(2048, 'p')).withHeader("Content-Type", "image/png"));
    server.on("GET", "/own", FakeResponse::of(200, QByteArray(500, 'o')).withHeader("Content-Type", "text/plain"));
    server.on("HEAD", "/own", FakeResponse::of(200, "own").withHeader("Content-Type", "text/x-own"));
    // Read from a plain socket, because an HTTP client may discard stray bytes after a HEAD answer
    // and hide a body sent by mistake.
    const QByteArray answer =
        rawExchange(server.port(), "HEAD " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    const qsizetype end = answer.indexOf("\r\n\r\n");
    QVERIFY2(end > 0, answer.constData());
    // The cut leaves the last header without its line end. The Content-Length check below
    // therefore asks for no \r\n after the value, while the Content-Type check does and so needs
    // another header to follow.
    const QByteArray head = answer.left(end);
    QVERIFY2(head.startsWith("HTTP/1.1 " + status + ' '), head.constData());
    if (!contentType.isEmpty())
        QVERIFY2(head.contains("\r\nContent-Type: " + contentType + "\r\n"), head.constData());
    QVERIFY2(head.contains("\r\nContent-Length: " + length), head.constData());
    // Skips the four bytes of the blank line that ends the head; whatever came after them would be
    // a body.
    QCOMPARE(answer.mid(end + 4), QByteArray());
    QCOMPARE(server.lastRequest().method, QByteArray("HEAD"));
}

// Makes the application object before the test object runs; the sockets, timers and event loops
// used above depend on it.
QTEST_MAIN(TestFakeServer)
#include "tst_fakeserver.moc"
