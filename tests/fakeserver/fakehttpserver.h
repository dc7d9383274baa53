#pragma once
// FakeHttpServer: a small HTTP/1.1 (and HTTPS) server for tests, in-process and loopback only.
//
// It listens on 127.0.0.1 with an ephemeral port and runs on the thread (and event loop) that
// created it, so a test drives it with QCoro::waitFor, QTRY_* or QSignalSpy without locks.
//
// Recording
//   Every request is recorded (FakeRequest): method, raw and decoded path, the raw query and its
//   decoded pairs in order (repeated keys kept, "+" read as a space as servers do), the headers in
//   order with case-insensitive lookup, the body (Content-Length or chunked) and the arrival time.
//   requests(), takeRequests(), clearRequests(), waitForRequests(n, timeoutMs) and the signal
//   requestReceived(FakeRequest) give them to the test.
//
// Scripting answers
//   on(method, path, response)              exact path (decoded, without the query)
//   onPrefix(method, prefix, response)      path starts with prefix
//   onRegex(method, regex, response)        regex matches the path (use ^...$ to anchor)
//   ...each also takes a FakeHandler callback (FakeRequest -> FakeResponse) instead of a fixed answer.
//   onSequence(method, path, {r1, r2, ...}) answers r1, then r2, ...; the last one repeats.
//   An empty method or "*" matches any method. Routes added later win over earlier ones, so a test
//   can override a fixture's route. A HEAD without a route of its own gets the answer of the GET
//   route, headers only: Content-Length is the length of the body that GET sends. Unmatched
//   requests get defaultResponse() (404 "Not Found").
//
// Answers (FakeResponse)
//   status, reason (derived from the status when empty), headers (in order), body;
//   delayMs            wait before answering;
//   holdGate           wait until the test calls release(gate): the answer comes exactly when the
//                      test wants it, however slow or fast the machine (late answers);
//   NeverAnswer        keep the connection open and never answer (client time-outs);
//   CloseBeforeHeaders close the connection without sending anything;
//   CloseMidBody       send the headers with the full Content-Length, then closeAfterBytes bytes of
//                      the body, then close;
//   ResetMidBody       as CloseMidBody, but the connection is reset (TCP RST) instead of closed
//                      (with withClose() the head says "Connection: close" first);
//   ResetBeforeHeaders reset the connection (TCP RST) without sending anything;
//   Endless            send the headers and then `body` as chunk after chunk, without end, as fast
//                      as the client reads (an endless answer); stops when the client goes away;
//   Raw                send rawBytes verbatim (malformed answers), then close;
//   chunked            send the body with chunked transfer encoding, chunkSize bytes per chunk;
//   streamIntervalMs   pause between body pieces (slow streams; with or without chunked);
//   ranges             answer "Range: bytes=a-b" on a 200 body with 206 / Content-Range (416 when
//                      unsatisfiable) and announce Accept-Ranges; on by default, off with
//                      withoutRanges() or server-wide with setRangeSupport(false).
//   Helpers: of(status, body), json(bytes or object), text(), redirect(code, location), notFound(),
//   noAnswer(), closeBeforeHeaders(), resetBeforeHeaders(), closeMidBody(n, body), resetMidBody(n, body),
//   endless(piece), gzipBomb(unpacked bytes: a small gzip body that unpacks into that many zeros),
//   gzip(body: the body packed), raw(bytes); modifiers withHeader(),
//   withDelay(), withHold(), withChunked(), withStream(), withoutRanges(), withClose().
//   Note: Qt resends an idempotent request (GET, PUT, DELETE) once when the connection closes
//   before any answer, so closeBeforeHeaders() is usually seen twice.
//
// TLS
//   listen(FakeHttpServer::Https) serves TLS with a self-signed certificate for 127.0.0.1 and
//   "localhost", made once per test process with the `openssl` command. certificate() gives it so a
//   test can trust it explicitly; a client with default checks refuses it.
//
// Connections stay open (keep-alive) unless the client asks "Connection: close" or an answer closes.
//
// Use (CMake: zelvo_add_test(... LIBS zelvo_fakeserver)):
//   FakeHttpServer server;
//   QVERIFY(server.listen());
//   server.on("GET", "/emby/Items", FakeResponse::json(R"({"Items":[]})"));
//   server.onSequence("POST", "/token", {FakeResponse::of(401), FakeResponse::json("{}")});
//   ... client calls server.url("/emby/Items?x=1") ...
//   QCOMPARE(server.lastRequest().queryItemValues("x"), QStringList{"1"});
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QRegularExpression>
#include <QDateTime>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>
#include <functional>
#include <memory>

class QTcpSocket;

using FakeHeaders = QList<QPair<QByteArray, QByteArray>>;

struct FakeRequest
{
    QByteArray method;
    QByteArray target;     // request target as sent: raw path + "?" + raw query
    QByteArray rawPath;    // percent-encoded as sent
    QString path;          // percent-decoded
    QByteArray rawQuery;   // without "?", as sent (empty when none)
    bool hasQueryMark = false;
    QList<QPair<QString, QString>> queryItems;   // decoded, in order, repeats kept
    FakeHeaders headers;                         // in order, names as sent
    QByteArray body;                             // de-chunked when sent chunked
    QByteArray httpVersion;                      // "HTTP/1.1"
    QDateTime arrivedAt;                         // when the request was complete
    qint64 elapsedMs = 0;                        // ms since the server started listening
    int connectionId = 0;                        // requests on one kept-alive connection share it
    bool tls = false;

    // Header lookup is case-insensitive; header() gives the first value, or {} when absent.
    bool hasHeader(const QByteArray &name) const;
    QByteArray header(const QByteArray &name) const;
    QList<QByteArray> headerValues(const QByteArray &name) const;

    bool hasQueryItem(const QString &key) const;
    QString queryItem(const QString &key) const;   // first value
    QStringList queryItemValues(const QString &key) const;
    QStringList queryKeys() const;   // in order, repeats kept

    // The body parsed as JSON; an empty object when it is not a JSON object.
    QJsonObject jsonObject() const;
};
Q_DECLARE_METATYPE(FakeRequest)

struct FakeResponse
{
    enum class Fault { None,
                       NeverAnswer,
                       CloseBeforeHeaders,
                       ResetBeforeHeaders,
                       CloseMidBody,
                       ResetMidBody,
                       Endless,
                       Raw };

    int status = 200;
    QByteArray reason;   // empty: the standard phrase of the status
    FakeHeaders headers;
    QByteArray body;
    int delayMs = 0;
    QString holdGate;   // non-empty: answered when release(holdGate) is called
    Fault fault = Fault::None;
    qint64 closeAfterBytes = 0;   // CloseMidBody, ResetMidBody: body bytes sent before closing
    QByteArray rawBytes;          // Raw
    bool chunked = false;
    int chunkSize = 1024;       // body piece size for chunked or streamed bodies
    int streamIntervalMs = 0;   // pause between pieces
    bool ranges = true;
    bool closeAfter = false;   // close the connection after this answer

    static FakeResponse json(const QByteArray &body, int status = 200);
    static FakeResponse json(const QJsonObject &body, int status = 200);
    static FakeResponse text(const QByteArray &body, int status = 200,
                             const QByteArray &contentType = "text/plain; charset=utf-8");
    static FakeResponse of(int status, const QByteArray &body = {});
    static FakeResponse redirect(int status, const QByteArray &location);
    static FakeResponse notFound();
    static FakeResponse noAnswer();
    static FakeResponse closeBeforeHeaders();
    static FakeResponse resetBeforeHeaders();
    static FakeResponse closeMidBody(qint64 bytesBeforeClose, const QByteArray &body,
                                     const QByteArray &contentType = "application/octet-stream");
    static FakeResponse resetMidBody(qint64 bytesBeforeReset, const QByteArray &body,
                                     const QByteArray &contentType = "application/octet-stream");
    // `piece` repeated without end, chunked; e.g. endless("{\"Items\":[", ...) is not valid
    // JSON and never will be. The first piece may differ: `start` goes before the repetitions.
    static FakeResponse endless(const QByteArray &piece, const QByteArray &contentType = "application/json",
                                const QByteArray &start = {});
    static FakeResponse raw(const QByteArray &bytes);
    // "Content-Encoding: gzip" whose body, about a thousandth of `unpackedBytes`, unpacks into
    // that many zero bytes (a whole, valid gzip stream).
    static FakeResponse gzipBomb(qint64 unpackedBytes, const QByteArray &contentType = "application/json");
    // "Content-Encoding: gzip" whose body is `body` packed whole, as servers compress their answers
    // (what the client reads unpacked is `body`; the Content-Length says the packed size).
    static FakeResponse gzip(const QByteArray &body, const QByteArray &contentType = "application/json");

    FakeResponse &withHeader(const QByteArray &name, const QByteArray &value);
    FakeResponse &withDelay(int ms);
    FakeResponse &withHold(const QString &gate);
    FakeResponse &withChunked(int pieceSize = 1024, int intervalMs = 0);
    FakeResponse &withStream(int pieceSize, int intervalMs);   // Content-Length body sent slowly
    FakeResponse &withoutRanges();
    FakeResponse &withClose();
};

using FakeHandler = std::function<FakeResponse(const FakeRequest &)>;

class FakeHttpServer : public QObject
{
    Q_OBJECT
public:
    enum Mode { Http,
                Https };

    explicit FakeHttpServer(QObject *parent = nullptr);
    ~FakeHttpServer() override;

    // Listens on 127.0.0.1 with an ephemeral port. False when that failed (or TLS material could
    // not be made); errorString() says why.
    bool listen(Mode mode = Http);
    void close();   // stops listening and drops every connection
    bool isListening() const;
    QString errorString() const { return _error; }
    Mode mode() const { return _mode; }

    quint16 port() const;
    QUrl baseUrl() const;   // http(s)://127.0.0.1:<port>
    // baseUrl() + path; pathAndQuery may carry "?query" (kept as written).
    QUrl url(const QString &pathAndQuery = QStringLiteral("/")) const;

    // Routes (see the header comment).
    void on(const QByteArray &method, const QString &path, const FakeResponse &response);
    void on(const QByteArray &method, const QString &path, FakeHandler handler);
    void onPrefix(const QByteArray &method, const QString &prefix, const FakeResponse &response);
    void onPrefix(const QByteArray &method, const QString &prefix, FakeHandler handler);
    void onRegex(const QByteArray &method, const QRegularExpression &rx, const FakeResponse &response);
    void onRegex(const QByteArray &method, const QRegularExpression &rx, FakeHandler handler);
    void onSequence(const QByteArray &method, const QString &path, QList<FakeResponse> responses);
    void clearRoutes();

    void setDefaultResponse(const FakeResponse &response) { _default = response; }
    FakeResponse defaultResponse() const { return _default; }
    void setRangeSupport(bool on) { _rangeSupport = on; }

    // Recorded requests.
    QList<FakeRequest> requests() const { return _requests; }
    QList<FakeRequest> takeRequests();
    void clearRequests() { _requests.clear(); }
    int requestCount() const { return int(_requests.size()); }
    FakeRequest lastRequest() const { return _requests.isEmpty() ? FakeRequest{} : _requests.last(); }
    // Requests whose decoded path equals path (any method).
    QList<FakeRequest> requestsTo(const QString &path) const;
    // Spins the event loop until at least n requests are recorded or timeoutMs passed (tests only).
    bool waitForRequests(int n, int timeoutMs = 5000);

    // Answers held by withHold(gate): how many wait, and sending them now (in arrival order; a
    // delay of the answer counts from here). Returns how many were sent; answers whose connection
    // the client closed meanwhile are dropped.
    int heldCount(const QString &gate) const;
    int release(const QString &gate);
    // Of those, the answers a client still waits for: a client that gave its request up (aborted
    // it, closed its connection) no longer counts, while heldCount() still does.
    int awaitedCount(const QString &gate) const;

    int connectionCount() const { return _connectionSeq; }   // connections accepted so far
    int openConnections() const;
    // Bytes handed to the clients' connections so far (heads and bodies, all connections): what a
    // client can have read at most, give or take what the system still holds for it.
    qint64 bytesWritten() const { return _bytesWritten; }

    // The test certificate (valid for 127.0.0.1 and localhost). Empty until listen(Https).
    QSslCertificate certificate() const { return _cert; }

signals:
    void requestReceived(const FakeRequest &request);

private:
    struct Route;
    struct Connection;
    class Listener;
    struct Held
    {
        QPointer<QTcpSocket> socket;
        FakeRequest request;
        FakeResponse response;
    };

    void _incoming(qintptr descriptor);
    void _onReadyRead(Connection *c);
    void _dispatch(Connection *c, FakeRequest request);
    void _answer(Connection *c, const FakeRequest &request, FakeResponse response);
    void _sendPieces(Connection *c, QByteArray data, int pieceSize, int intervalMs, bool chunked,
                     std::function<void()> done);
    void _finishAnswer(Connection *c, bool close);
    void _pumpEndless(QTcpSocket *socket, const QByteArray &piece);
    static void _reset(QTcpSocket *socket);
    void _drop(Connection *c);
    FakeResponse _resolve(const FakeRequest &request);
    bool _makeTlsMaterial();

    Listener *_server = nullptr;
    Mode _mode = Http;
    QString _error;
    QList<std::shared_ptr<Route>> _routes;
    FakeResponse _default;
    bool _rangeSupport = true;
    QList<FakeRequest> _requests;
    QHash<QTcpSocket *, Connection *> _connections;
    int _connectionSeq = 0;
    QElapsedTimer _clock;
    QHash<QString, QList<Held>> _held;
    QSslCertificate _cert;
    QSslKey _key;
    qint64 _bytesWritten = 0;
};
