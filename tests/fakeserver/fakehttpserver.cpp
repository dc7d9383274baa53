/*
 * Answers HTTP or HTTPS requests on the loopback with responses a test has set up, including
 * broken, slow and endless ones, and keeps a record of what arrived. Bytes from a socket gather in
 * its Connection until a whole request is there; the request is recorded, announced by
 * requestReceived and passed through _dispatch, _resolve and _answer. Requests on one connection
 * are answered in order: while one is busy, later ones wait until _finishAnswer takes the next. An
 * answer may be parked at a named gate until release() lets it go. Timers and signal handlers find
 * their Connection again through the socket in _connections, because it may have been deleted
 * meanwhile.
 */
#include "fakehttpserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#ifndef _WIN32
#include <sys/socket.h>
#include <zlib.h>
#endif

// ---------------------------------------------------------------------------------------------
// FakeRequest

static bool sameName(const QByteArray &a, const QByteArray &b)
{
    // Header names in HTTP ignore case, so a test may ask for "content-type" and find
    // "Content-Type".
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool FakeRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (sameName(h.first, name))
            return true;
    return false;
}

// Gives the first header of that name. An absent header and an empty one look the same here;
// hasHeader tells them apart.
QByteArray FakeRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (sameName(h.first, name))
            return h.second;
    return {};
}

QList<QByteArray> FakeRequest::headerValues(const QByteArray &name) const
{
    QList<QByteArray> out;
    for (const auto &h : headers)
        if (sameName(h.first, name))
            out << h.second;
    return out;
}

bool FakeRequest::hasQueryItem(const QString &key) const
{
    for (const auto &q : queryItems)
        if (q.first == key)
            return true;
    return false;
}

// Keys are compared decoded and with case. For "a=1&b&a=2" this gives "1" for "a" and an empty
// string for "b", the same as for an absent key; hasQueryItem tells those two apart, and
// queryItemValues gives both "1" and "2".
QString FakeRequest::queryItem(const QString &key) const
{
    for (const auto &q : queryItems)
        if (q.first == key)
            return q.second;
    return {};
}

QStringList FakeRequest::queryItemValues(const QString &key) const
{
    QStringList out;
    for (const auto &q : queryItems)
        if (q.first == key)
            out << q.second;
    return out;
}

// Keeps the order of the request and its repeats: "a=1&b&a=2" gives a, b, a.
QStringList FakeRequest::queryKeys() const
{
    QStringList out;
    for (const auto &q : queryItems)
        out << q.first;
    return out;
}

// A body that is not JSON, or is a JSON array, gives an empty object, just as "{}" does; a test
// that must tell these apart has to look at the body itself.
QJsonObject FakeRequest::jsonObject() const
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    return doc.isObject() ? doc.object() : QJsonObject();
}

// ---------------------------------------------------------------------------------------------
// FakeResponse

FakeResponse FakeResponse::of(int status, const QByteArray &body)
{
    FakeResponse r;
    r.status = status;
    r.body = body;
    return r;
}

FakeResponse FakeResponse::json(const QByteArray &body, int status)
{
    FakeResponse r = of(status, body);
    r.headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8"));
    return r;
}

FakeResponse FakeResponse::json(const QJsonObject &body, int status)
{
    return json(QJsonDocument(body).toJson(QJsonDocument::Compact), status);
}

FakeResponse FakeResponse::text(const QByteArray &body, int status, const QByteArray &contentType)
{
    FakeResponse r = of(status, body);
    r.headers << qMakePair(QByteArray("Content-Type"), contentType);
    return r;
}

// The location goes out as given, so it may be a bare path such as "/loop", which the client
// resolves against the address it asked.
FakeResponse FakeResponse::redirect(int status, const QByteArray &location)
{
    FakeResponse r = of(status);
    r.headers << qMakePair(QByteArray("Location"), location);
    return r;
}

FakeResponse FakeResponse::notFound()
{
    return text("Not Found", 404);
}

// _answer takes the request and leaves the connection open without writing a byte, so the client
// ends up in its own timeout.
FakeResponse FakeResponse::noAnswer()
{
    FakeResponse r;
    r.fault = Fault::NeverAnswer;
    return r;
}

FakeResponse FakeResponse::closeBeforeHeaders()
{
    FakeResponse r;
    r.fault = Fault::CloseBeforeHeaders;
    return r;
}

FakeResponse FakeResponse::resetBeforeHeaders()
{
    FakeResponse r;
    r.fault = Fault::ResetBeforeHeaders;
    return r;
}

// The head announces the length of the whole body, and _answer then cuts the body and closes. With
// 100 and a body of 1000 bytes the client reads "Content-Length: 1000", gets 100 bytes and sees
// the connection end.
FakeResponse FakeResponse::closeMidBody(qint64 bytesBeforeClose, const QByteArray &body,
                                        const QByteArray &contentType)
{
    FakeResponse r = text(body, 200, contentType);
    r.fault = Fault::CloseMidBody;
    r.closeAfterBytes = bytesBeforeClose;
    r.ranges = false;
    return r;
}

// Set up as closeMidBody does, but the changed fault makes _answer end the connection with a reset
// after the cut body instead of an orderly close.
FakeResponse FakeResponse::resetMidBody(qint64 bytesBeforeReset, const QByteArray &body,
                                        const QByteArray &contentType)
{
    FakeResponse r = closeMidBody(bytesBeforeReset, body, contentType);
    r.fault = Fault::ResetMidBody;
    return r;
}

FakeResponse FakeResponse::endless(const QByteArray &piece, const QByteArray &contentType, const QByteArray &start)
{
    FakeResponse r = text(start, 200, contentType);
    r.fault = Fault::Endless;
    // An empty piece would be framed as a chunk of size 0, which ends a chunked body, so a single
    // space stands in for it.
    r.rawBytes = piece.isEmpty() ? QByteArray(" ") : piece;
    r.chunked = true;
    r.ranges = false;
    return r;
}

FakeResponse FakeResponse::gzip(const QByteArray &body, const QByteArray &contentType)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);   // 15 + 16: with the gzip head
    // deflateBound gives the worst case for this input, so the single deflate call with Z_FINISH
    // below has room for the whole stream and needs no loop.
    QByteArray packed(int(deflateBound(&stream, uLong(body.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.constData()));
    stream.avail_in = uInt(body.size());
    stream.next_out = reinterpret_cast<Bytef *>(packed.data());
    stream.avail_out = uInt(packed.size());
    deflate(&stream, Z_FINISH);
    // avail_out is the room left over, so the difference is the packed length.
    packed.resize(qsizetype(packed.size() - stream.avail_out));
    deflateEnd(&stream);
    FakeResponse r = of(200, packed);
    r.withHeader("Content-Type", contentType).withHeader("Content-Encoding", "gzip");
    // A range would be cut from the packed bytes, so these answers take no part in range handling.
    r.ranges = false;
    return r;
}

FakeResponse FakeResponse::gzipBomb(qint64 unpackedBytes, const QByteArray &contentType)
{
    // One MiB of zeros packed with a full flush stands alone (byte-aligned, referring to nothing
    // before it), so the whole is that piece repeated: nothing near `unpackedBytes` is packed or
    // held here.
    constexpr qint64 pieceBytes = 1024 * 1024;
    const QByteArray zeros(pieceBytes, '\0');
    const auto pack = [](const QByteArray &input, int flush) {
        z_stream stream{};
        // Negative window bits leave out head and trailer. They are written once by hand around
        // the repeated pieces, which could not simply be joined if each brought its own.
        deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);   // raw deflate
        QByteArray out(int(deflateBound(&stream, uLong(input.size()))) + 64, '\0');
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
        stream.avail_in = uInt(input.size());
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, flush);
        out.resize(qsizetype(out.size() - stream.avail_out));
        deflateEnd(&stream);
        return out;
    };
    const QByteArray piece = pack(zeros, Z_FULL_FLUSH);
    const uLong pieceCrc = crc32(0, reinterpret_cast<const Bytef *>(zeros.constData()), uInt(zeros.size()));
    // The length is given because the literal holds zero bytes, at the first of which a plain C
    // string would end.
    QByteArray body("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);   // gzip head, no name, no time
    uLong crc = crc32(0, nullptr, 0);
    qint64 left = unpackedBytes;
    // For 2.5 MiB the piece is added twice and 512 KiB are left for the closing block.
    for (; left >= pieceBytes; left -= pieceBytes) {
        body += piece;
        // Works out the checksum of the joined data from the two checksums and the length of the
        // second part, without running over the zeros again.
        crc = crc32_combine(crc, pieceCrc, pieceBytes);
    }
    const QByteArray rest = zeros.left(left);
    // Needed even when nothing is left, as for exactly 2 MiB: the flushed pieces do not mark the
    // end of the deflate stream, and the block written with Z_FINISH does.
    body += pack(rest, Z_FINISH);
    crc = crc32_combine(crc, crc32(0, reinterpret_cast<const Bytef *>(rest.constData()), uInt(rest.size())), z_off_t(left));
    // The gzip trailer holds the checksum and then the unpacked size, both as four bytes with the
    // lowest first.
    for (int shift = 0; shift < 32; shift += 8)
        body += char((crc >> shift) & 0xff);
    // Just the low 32 bits of the size are kept, as gzip defines the field: 5 GiB is written as 1
    // GiB.
    for (int shift = 0; shift < 32; shift += 8)
        body += char((quint64(unpackedBytes) >> shift) & 0xff);
    FakeResponse r = of(200, body);
    r.withHeader("Content-Type", contentType).withHeader("Content-Encoding", "gzip");
    r.ranges = false;
    return r;
}

// The bytes go out exactly as given, without a status line or headers of the server's own, and the
// connection is closed after them.
FakeResponse FakeResponse::raw(const QByteArray &bytes)
{
    FakeResponse r;
    r.fault = Fault::Raw;
    r.rawBytes = bytes;
    return r;
}

// Adds and does not replace, so a second "Content-Type" on a json() answer sends both. A
// "Content-Length" or "Transfer-Encoding" given here keeps _answer from writing its own line of
// that name.
FakeResponse &FakeResponse::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers << qMakePair(name, value);
    return *this;
}

// The delay runs from the moment the request is dispatched or, for an answer held at a gate, from
// its release.
FakeResponse &FakeResponse::withDelay(int ms)
{
    delayMs = ms;
    return *this;
}

// The answer is parked under this name until release() is called with it. Several answers may
// share a gate and are then let go together, in the order they were held.
FakeResponse &FakeResponse::withHold(const QString &gate)
{
    holdGate = gate;
    return *this;
}

FakeResponse &FakeResponse::withChunked(int pieceSize, int intervalMs)
{
    chunked = true;
    // A piece of 0 bytes would never get through the body: the loop in _sendPieces steps by this
    // number.
    chunkSize = qMax(1, pieceSize);
    streamIntervalMs = intervalMs;
    return *this;
}

// Paces the body without chunked framing, so the head still gives its full length. An interval of
// 0 sends the body in one write, whatever the piece size.
FakeResponse &FakeResponse::withStream(int pieceSize, int intervalMs)
{
    chunkSize = qMax(1, pieceSize);
    streamIntervalMs = intervalMs;
    return *this;
}

FakeResponse &FakeResponse::withoutRanges()
{
    ranges = false;
    return *this;
}

FakeResponse &FakeResponse::withClose()
{
    closeAfter = true;
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Server internals

struct FakeHttpServer::Route
{
    enum Kind { Exact,
                Prefix,
                Regex } kind = Exact;
    QByteArray method;
    QString path;
    QRegularExpression rx;
    FakeHandler handler;

    // An empty method or "*" takes any method; otherwise the case must match. The path is compared
    // decoded and without its query. A prefix "/a" also takes "/ab", and an expression may match
    // anywhere in the path unless it is anchored.
    bool matches(const FakeRequest &r) const
    {
        if (!method.isEmpty() && method != "*" && method != r.method)
            return false;
        switch (kind) {
        case Exact:
            return r.path == path;
        case Prefix:
            return r.path.startsWith(path);
        case Regex:
            return rx.match(r.path).hasMatch();
        }
        return false;
    }
};

// What is known of one client connection. _connections holds it by socket, and it is deleted by
// _drop or close(), so a pointer to it must not be kept across a return to the event loop or a
// call that may close the socket.
struct FakeHttpServer::Connection
{
    QPointer<QTcpSocket> socket;
    int id = 0;
    // Bytes received and not yet parsed; they may hold part of a request or several requests.
    QByteArray buffer;
    bool busy = false;   // an answer is being sent (requests wait in order)
    bool dead = false;   // never answers again (NeverAnswer) or closing
    QList<FakeRequest> waiting;
};

// Hands the bare descriptor to the owner instead of letting QTcpServer make a socket, since
// _incoming must choose between a plain and a TLS socket.
class FakeHttpServer::Listener : public QTcpServer
{
public:
    explicit Listener(FakeHttpServer *owner)
        : QTcpServer(owner), _owner(owner) {}

protected:
    void incomingConnection(qintptr descriptor) override { _owner->_incoming(descriptor); }

private:
    FakeHttpServer *_owner;
};

static QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 416:
        return "Range Not Satisfiable";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

// The plus signs are replaced before the percent codes are decoded, so an encoded plus survives:
// "a+b%2Bc" becomes "a b+c".
static QString decodeQueryPart(QByteArray part)
{
    part.replace('+', ' ');
    return QUrl::fromPercentEncoding(part);
}

FakeHttpServer::FakeHttpServer(QObject *parent)
    : QObject(parent)
{
    // Lets a request travel in queued signals and be recorded by a QSignalSpy.
    qRegisterMetaType<FakeRequest>();
    _default = FakeResponse::notFound();
}

FakeHttpServer::~FakeHttpServer()
{
    close();
}

// Starts afresh on a port the system picks, so the address has to be read after this call. Open
// connections and held answers from before are dropped, while routes and recorded requests stay,
// so routes may be set up first. On false, the reason is in _error.
bool FakeHttpServer::listen(Mode mode)
{
    close();
    _mode = mode;
    _error.clear();
    if (mode == Https && !_makeTlsMaterial())
        return false;
    _server = new Listener(this);
    if (!_server->listen(QHostAddress::LocalHost, 0)) {
        _error = _server->errorString();
        delete _server;
        _server = nullptr;
        return false;
    }
    // Restarted with each successful listen: the elapsedMs of a request counts from here.
    _clock.start();
    return true;
}

void FakeHttpServer::close()
{
    if (_server) {
        _server->close();
        delete _server;
        _server = nullptr;
    }
    const auto conns = _connections.values();
    // Emptied before the sockets are aborted, so a handler or a timer that still runs looks its
    // socket up in vain and does not touch a deleted Connection.
    _connections.clear();
    for (Connection *c : conns) {
        if (c->socket) {
            c->socket->disconnect(this);
            c->socket->abort();
            // Not deleted on the spot, because close() may be called from requestReceived, while
            // this socket's own readyRead is still being handled.
            c->socket->deleteLater();
        }
        delete c;
    }
    _held.clear();
}

bool FakeHttpServer::isListening() const
{
    return _server && _server->isListening();
}

quint16 FakeHttpServer::port() const
{
    return _server ? _server->serverPort() : 0;
}

QUrl FakeHttpServer::baseUrl() const
{
    QUrl u;
    u.setScheme(_mode == Https ? QStringLiteral("https") : QStringLiteral("http"));
    u.setHost(QStringLiteral("127.0.0.1"));
    u.setPort(port());
    return u;
}

QUrl FakeHttpServer::url(const QString &pathAndQuery) const
{
    // Accepts the path with or without its leading slash.
    QString p = pathAndQuery.startsWith(u'/') ? pathAndQuery : u'/' + pathAndQuery;
    return QUrl(baseUrl().toString() + p);
}

void FakeHttpServer::on(const QByteArray &method, const QString &path, const FakeResponse &response)
{
    on(method, path, [response](const FakeRequest &) { return response; });
}

void FakeHttpServer::on(const QByteArray &method, const QString &path, FakeHandler handler)
{
    auto r = std::make_shared<Route>();
    r->kind = Route::Exact;
    r->method = method;
    r->path = path;
    r->handler = std::move(handler);
    // Put in front, so of two routes that match, the one added later wins. A test can override a
    // general answer by adding another route.
    _routes.prepend(r);
}

void FakeHttpServer::onPrefix(const QByteArray &method, const QString &prefix, const FakeResponse &response)
{
    onPrefix(method, prefix, [response](const FakeRequest &) { return response; });
}

void FakeHttpServer::onPrefix(const QByteArray &method, const QString &prefix, FakeHandler handler)
{
    auto r = std::make_shared<Route>();
    r->kind = Route::Prefix;
    r->method = method;
    r->path = prefix;
    r->handler = std::move(handler);
    _routes.prepend(r);
}

void FakeHttpServer::onRegex(const QByteArray &method, const QRegularExpression &rx, const FakeResponse &response)
{
    onRegex(method, rx, [response](const FakeRequest &) { return response; });
}

void FakeHttpServer::onRegex(const QByteArray &method, const QRegularExpression &rx, FakeHandler handler)
{
    auto r = std::make_shared<Route>();
    r->kind = Route::Regex;
    r->method = method;
    r->rx = rx;
    r->handler = std::move(handler);
    _routes.prepend(r);
}

// Gives the responses one after another and then repeats the last: with three of them, the calls
// get the first, second, third, third and so on. An empty list gives the default answer as it
// stood when the route was added.
void FakeHttpServer::onSequence(const QByteArray &method, const QString &path, QList<FakeResponse> responses)
{
    if (responses.isEmpty())
        responses << _default;
    // Shared, because the handler may be copied along with its std::function, and the copies must
    // count on together.
    auto index = std::make_shared<int>(0);
    on(method, path, [responses, index](const FakeRequest &) {
        const int i = qMin(*index, int(responses.size()) - 1);
        ++*index;
        return responses.at(i);
    });
}

void FakeHttpServer::clearRoutes()
{
    _routes.clear();
}

// Hands over the recorded requests and starts the record anew, so waitForRequests and requestsTo
// then count from zero.
QList<FakeRequest> FakeHttpServer::takeRequests()
{
    QList<FakeRequest> out;
    out.swap(_requests);
    return out;
}

QList<FakeRequest> FakeHttpServer::requestsTo(const QString &path) const
{
    QList<FakeRequest> out;
    for (const auto &r : _requests)
        if (r.path == path)
            out << r;
    return out;
}

// Runs an event loop until `n` requests are on record or the time is up. Requests that arrived
// before the call count too, so a test that wants new ones calls takeRequests first.
bool FakeHttpServer::waitForRequests(int n, int timeoutMs)
{
    if (_requests.size() >= n)
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The local loop is the receiver, so the connection, which refers to `n` and `loop`, ends with
    // this call.
    connect(this, &FakeHttpServer::requestReceived, &loop, [&] {
        if (_requests.size() >= n)
            loop.quit();
    });
    timer.start(timeoutMs);
    loop.exec();
    return _requests.size() >= n;
}

int FakeHttpServer::openConnections() const
{
    int n = 0;
    for (Connection *c : _connections)
        if (c->socket && c->socket->state() == QAbstractSocket::ConnectedState)
            ++n;
    return n;
}

// TLS material is made once per process: a fresh self-signed certificate for the loopback host.
bool FakeHttpServer::_makeTlsMaterial()
{
    static QByteArray certPem;
    static QByteArray keyPem;
    static QString failure;
    // A failure is remembered as a certificate is, so later calls give the same message at once
    // instead of running openssl again.
    if (certPem.isEmpty() && failure.isEmpty()) {
        // Deleted with its files at the end of this block; the PEM texts live on in the static
        // variables.
        QTemporaryDir dir;
        const QString cert = dir.filePath(QStringLiteral("cert.pem"));
        const QString key = dir.filePath(QStringLiteral("key.pem"));
        QProcess p;
        // openssl writes its complaints to stderr; merged, they end up in the failure message.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                 QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                 QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                 QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            failure = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(p.readAll());
        } else {
            QFile c(cert), k(key);
            if (c.open(QIODevice::ReadOnly) && k.open(QIODevice::ReadOnly)) {
                certPem = c.readAll();
                keyPem = k.readAll();
            } else {
                failure = QStringLiteral("cannot read the generated certificate");
            }
        }
    }
    if (!failure.isEmpty()) {
        _error = failure;
        return false;
    }
    _cert = QSslCertificate(certPem, QSsl::Pem);
    _key = QSslKey(keyPem, QSsl::Rsa, QSsl::Pem);
    if (_cert.isNull() || _key.isNull()) {
        _error = QStringLiteral("the generated certificate or key does not load");
        return false;
    }
    return true;
}

// Takes over a new connection. Certificate, key and signal handlers are in place before the TLS
// handshake starts, and the Connection is in the map before a signal can look for it.
void FakeHttpServer::_incoming(qintptr descriptor)
{
    QTcpSocket *socket = nullptr;
    if (_mode == Https) {
        auto *ssl = new QSslSocket(this);
        if (!ssl->setSocketDescriptor(descriptor)) {
            delete ssl;
            return;
        }
        ssl->setLocalCertificate(_cert);
        ssl->setPrivateKey(_key);
        ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket = ssl;
    } else {
        socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
    }
    auto *c = new Connection;
    c->socket = socket;
    // Counts on across connections, so a test can tell by a request's connectionId whether the
    // client reused a connection.
    c->id = ++_connectionSeq;
    _connections.insert(socket, c);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        if (Connection *c = _connections.value(socket))
            _onReadyRead(c);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        if (Connection *c = _connections.value(socket))
            _drop(c);
    });
    // A total over the connections. The failure cases watch it grow to know that more of a
    // trickling answer has left before they move their clock.
    connect(socket, &QTcpSocket::bytesWritten, this, [this](qint64 bytes) { _bytesWritten += bytes; });
    if (auto *ssl = qobject_cast<QSslSocket *>(socket)) {
        // A client that refuses our certificate simply goes away; nothing to report here.
        connect(ssl, &QSslSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError) {
            if (Connection *c = _connections.value(socket); c && socket->state() != QAbstractSocket::ConnectedState)
                _drop(c);
        });
        ssl->startServerEncryption();
    }
}

// Runs from the socket's own signals, hence deleteLater. After this call `c` is gone; a second
// signal from the same socket no longer finds it in the map.
void FakeHttpServer::_drop(Connection *c)
{
    QTcpSocket *s = c->socket;
    _connections.remove(s);
    delete c;
    if (s)
        s->deleteLater();
}

// Parses as many complete requests as the buffer holds; malformed input gets a 400 and a close.
void FakeHttpServer::_onReadyRead(Connection *c)
{
    c->buffer += c->socket->readAll();
    for (;;) {
        // Nothing is taken out of the buffer until the whole request is there. A partial one is
        // parsed again from its start when more bytes arrive.
        const qsizetype headerEnd = c->buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = c->buffer.left(headerEnd).split('\n');
        FakeRequest r;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        // Method, target and version are needed. A request refused here gets its 400 without being
        // recorded or announced.
        if (requestLine.size() != 3) {
            c->buffer.clear();
            FakeResponse bad = FakeResponse::text("Bad Request", 400);
            bad.closeAfter = true;
            _answer(c, r, bad);
            return;
        }
        r.method = requestLine[0];
        r.target = requestLine[1];
        r.httpVersion = requestLine[2];
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            r.headers << qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
        }
        // The first byte of the body, just after the empty line that ends the headers.
        qsizetype pos = headerEnd + 4;
        if (r.header("Transfer-Encoding").toLower().contains("chunked")) {
            QByteArray body;
            bool complete = false;
            for (;;) {
                const qsizetype lineEnd = c->buffer.indexOf("\r\n", pos);
                if (lineEnd < 0)
                    break;
                bool ok = false;
                // The size is hexadecimal and may be followed by extensions after a semicolon,
                // which are dropped.
                const qint64 size = c->buffer.mid(pos, lineEnd - pos).split(';').value(0).trimmed().toLongLong(&ok, 16);
                if (!ok)
                    break;
                if (size == 0) {
                    // Skip trailers up to the empty line.
                    const qsizetype end = c->buffer.indexOf("\r\n\r\n", lineEnd);
                    if (c->buffer.mid(lineEnd, 4) == "\r\n\r\n") {
                        pos = lineEnd + 4;
                        complete = true;
                    } else if (end >= 0) {
                        pos = end + 4;
                        complete = true;
                    }
                    break;
                }
                // The chunk's data and the line break after it must both have arrived.
                if (c->buffer.size() < lineEnd + 2 + size + 2)
                    break;
                body += c->buffer.mid(lineEnd + 2, size);
                // For "5\r\nhello\r\n" at `pos`, the line ends at pos + 1 and the next size line
                // starts at pos + 10.
                pos = lineEnd + 2 + size + 2;
            }
            if (!complete)
                return;
            r.body = body;
        } else {
            bool lengthOk = true;
            const QByteArray lengthText = r.header("Content-Length").trimmed();
            // A request without a Content-Length, such as a plain GET, has an empty body.
            const qint64 length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&lengthOk);
            if (!lengthOk || length < 0) {
                c->buffer.clear();
                FakeResponse bad = FakeResponse::text("Bad Request", 400);
                bad.closeAfter = true;
                _answer(c, r, bad);
                return;
            }
            if (c->buffer.size() < pos + length)
                return;
            r.body = c->buffer.mid(pos, length);
            pos += length;
        }
        // Whatever follows belongs to the next request on this connection, which the loop goes on
        // to parse.
        c->buffer.remove(0, pos);

        const qsizetype q = r.target.indexOf('?');
        r.rawPath = q < 0 ? r.target : r.target.left(q);
        r.hasQueryMark = q >= 0;
        r.rawQuery = q < 0 ? QByteArray() : r.target.mid(q + 1);
        // Routes match this decoded form, while rawPath keeps what the client sent. A plus stays a
        // plus here, unlike in the query.
        r.path = QUrl::fromPercentEncoding(r.rawPath);
        // Split before decoding, so an encoded "&" or "=" inside a value does not cut it.
        for (const QByteArray &part : r.rawQuery.split('&')) {
            if (part.isEmpty())
                continue;
            const qsizetype eq = part.indexOf('=');
            if (eq < 0)
                r.queryItems << qMakePair(decodeQueryPart(part), QString());
            else
                r.queryItems << qMakePair(decodeQueryPart(part.left(eq)), decodeQueryPart(part.mid(eq + 1)));
        }
        r.arrivedAt = QDateTime::currentDateTimeUtc();
        r.elapsedMs = _clock.isValid() ? _clock.elapsed() : 0;
        r.connectionId = c->id;
        r.tls = _mode == Https;

        QPointer<QTcpSocket> guard = c->socket;
        _requests << r;
        emit requestReceived(r);
        // The test may have closed the server from the signal.
        if (!guard || !_connections.contains(guard))
            return;
        if (c->busy || c->dead) {
            // Already recorded and announced although its answer has to wait; _finishAnswer takes
            // it up in turn. On a dead connection it stays here unanswered.
            c->waiting << r;
            continue;
        }
        _dispatch(c, r);
        // Answering may have closed and dropped the connection.
        c = _connections.value(guard);
        if (!c || c->dead)
            return;
    }
}

// Counts the answers parked at the gate, including those whose client has gone since; awaitedCount
// leaves these out.
int FakeHttpServer::heldCount(const QString &gate) const
{
    return int(_held.value(gate).size());
}

int FakeHttpServer::awaitedCount(const QString &gate) const
{
    int n = 0;
    for (const Held &h : _held.value(gate)) {
        const Connection *c = h.socket ? _connections.value(h.socket) : nullptr;
        if (c && !c->dead && h.socket->state() == QAbstractSocket::ConnectedState)
            ++n;
    }
    return n;
}

// Lets go of the answers held at `gate` and returns how many still had a client to go to. One with
// a delay is counted at once and sent later.
int FakeHttpServer::release(const QString &gate)
{
    // Taken out before answering: an answer may bring on the next waiting request of its
    // connection, and if that is held at the same gate it stays there for another release.
    const QList<Held> held = _held.take(gate);
    int sent = 0;
    for (const Held &h : held) {
        Connection *c = h.socket ? _connections.value(h.socket) : nullptr;
        if (!c || c->dead)
            continue;
        ++sent;
        if (h.response.delayMs > 0) {
            QPointer<QTcpSocket> socket = h.socket;
            // The socket is the timer's context, so the call falls away when the socket is
            // deleted.
            QTimer::singleShot(h.response.delayMs, socket, [this, socket, h] {
                if (Connection *c = _connections.value(socket))
                    _answer(c, h.request, h.response);
            });
        } else {
            _answer(c, h.request, h.response);
        }
    }
    return sent;
}

FakeResponse FakeHttpServer::_resolve(const FakeRequest &request)
{
    const auto routes = _routes;   // a handler may add routes
    for (const auto &route : routes)
        if (route->matches(request))
            return route->handler(request);
    // A HEAD that no route names is answered as its GET would be, without the body (the head
    // still announces the body's length), as web servers do.
    if (request.method == "HEAD") {
        FakeRequest asGet = request;
        asGet.method = "GET";
        // The handler gets the request as it came, so it still sees HEAD as the method.
        for (const auto &route : routes)
            if (route->matches(asGet))
                return route->handler(request);
    }
    return _default;
}

void FakeHttpServer::_dispatch(Connection *c, FakeRequest request)
{
    // Set before the handler runs, so a request that comes in on this connection until the answer
    // is done goes into the waiting list.
    c->busy = true;
    FakeResponse response = _resolve(request);
    QPointer<QTcpSocket> socket = c->socket;
    if (!response.holdGate.isEmpty()) {
        // Clears the gate in the stored copy. Its delay stays in place and starts at the release.
        const QString gate = std::exchange(response.holdGate, QString());
        _held[gate].append(Held{socket, request, response});
        return;
    }
    if (response.delayMs > 0) {
        QTimer::singleShot(response.delayMs, socket, [this, socket, request, response] {
            if (Connection *c = _connections.value(socket))
                _answer(c, request, response);
        });
    } else {
        _answer(c, request, response);
    }
}

// Writes one answer. Faults that send no regular head are dealt with first; then come the range,
// the head and the body. Closing or resetting the socket can delete `c` through the disconnected
// signal, so the branches that do so return at once.
void FakeHttpServer::_answer(Connection *c, const FakeRequest &request, FakeResponse response)
{
    QTcpSocket *socket = c->socket;
    c->busy = true;
    switch (response.fault) {
    case FakeResponse::Fault::NeverAnswer:
        // Marked before the socket is touched. Requests that still arrive on a dead connection are
        // recorded and not answered.
        c->dead = true;
        return;
    case FakeResponse::Fault::CloseBeforeHeaders:
        c->dead = true;
        socket->disconnectFromHost();
        return;
    case FakeResponse::Fault::ResetBeforeHeaders:
        c->dead = true;
        _reset(socket);
        return;
    case FakeResponse::Fault::Raw:
        c->dead = true;
        socket->write(response.rawBytes);
        socket->disconnectFromHost();
        return;
    default:
        break;
    }

    QByteArray body = response.body;
    int status = response.status;
    FakeHeaders extra;
    // Ranges apply to plain 200 answers alone, since Content-Range needs a known total and the
    // faults count bytes of the whole body.
    const bool rangesOn = response.ranges && _rangeSupport && status == 200
        && response.fault == FakeResponse::Fault::None && !response.chunked;
    if (rangesOn) {
        extra << qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes"));
        const QByteArray range = request.header("Range").trimmed();
        // A header asking for several ranges, or one whose numbers do not parse, is ignored, and
        // the whole body goes out with 200.
        if (range.startsWith("bytes=") && !range.contains(',')) {
            const QByteArray rangeText = range.mid(6).trimmed();
            const qsizetype dash = rangeText.indexOf('-');
            const qint64 total = body.size();
            qint64 first = -1, last = -1;
            bool ok1 = true, ok2 = true;
            if (dash == 0) {   // suffix: the last n bytes
                const qint64 n = rangeText.mid(1).toLongLong(&ok2);
                if (ok2 && n > 0) {
                    // With a body of 1000 bytes, "bytes=-100" gives 900 to 999, and "bytes=-5000"
                    // gives the whole body. "bytes=-0" leaves first at -1 and so ends in a 416.
                    first = qMax<qint64>(0, total - n);
                    last = total - 1;
                }
            } else if (dash > 0) {
                first = rangeText.left(dash).toLongLong(&ok1);
                // An open end runs to the last byte: of 1000 bytes, "bytes=200-" gives 200 to 999.
                // An end past the body is cut back below, so "bytes=990-2000" gives 990 to 999.
                last = dash + 1 < rangeText.size() ? rangeText.mid(dash + 1).toLongLong(&ok2) : total - 1;
                if (ok1 && ok2)
                    last = qMin(last, total - 1);
            }
            if (ok1 && ok2 && dash >= 0) {
                // A start at or past the end cannot be served; with an empty body that goes for
                // "bytes=0-" too. The 416 then names the total, so that the client learns the
                // size.
                if (first < 0 || first >= total || last < first) {
                    status = 416;
                    body.clear();
                    extra << qMakePair(QByteArray("Content-Range"), "bytes */" + QByteArray::number(total));
                } else {
                    status = 206;
                    extra << qMakePair(QByteArray("Content-Range"),
                                       "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                                           + QByteArray::number(total));
                    // Both ends are inclusive, hence the + 1.
                    body = body.mid(first, last - first + 1);
                }
            }
        }
    }

    const bool noBody = request.method == "HEAD" || status == 204 || status == 304 || (status >= 100 && status < 200);
    bool hasLength = false, hasEncoding = false;
    for (const auto &h : response.headers) {
        hasLength |= sameName(h.first, "Content-Length");
        hasEncoding |= sameName(h.first, "Transfer-Encoding");
    }
    // A HEAD for a chunked answer therefore announces a Content-Length instead of chunked framing.
    const bool chunked = response.chunked && !noBody;
    // A client that asks for it, or speaks HTTP/1.0, gets its connection closed after the answer.
    // ResetMidBody is not listed, so its head does not give the coming break away.
    const bool closing = response.closeAfter || response.fault == FakeResponse::Fault::CloseMidBody
        || response.fault == FakeResponse::Fault::Endless || sameName(request.header("Connection"), "close") || request.httpVersion == "HTTP/1.0";

    // A reason of the response's own holds for its own status; once a range has turned that into
    // 206 or 416, the standard phrase is used.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' '
        + (response.reason.isEmpty() || status != response.status ? reasonPhrase(status) : response.reason) + "\r\n";
    for (const auto &h : response.headers)
        head += h.first + ": " + h.second + "\r\n";
    for (const auto &h : extra)
        head += h.first + ": " + h.second + "\r\n";
    if (chunked && !hasEncoding)
        head += "Transfer-Encoding: chunked\r\n";
    else if (!chunked && !hasLength && status != 204 && !(status >= 100 && status < 200))
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (closing)
        head += "Connection: close\r\n";
    head += "\r\n";
    socket->write(head);

    if (noBody) {
        _finishAnswer(c, closing);
        return;
    }
    if (response.fault == FakeResponse::Fault::Endless) {
        c->dead = true;
        // An empty start is left out, because a chunk of size 0 would end the answer.
        if (!body.isEmpty())
            socket->write(QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n");
        _pumpEndless(socket, response.rawBytes);
        return;
    }
    // Cut after the head was written, so the announced length stays that of the whole body. The
    // bound copes with a count that is negative or larger than the body.
    if (response.fault == FakeResponse::Fault::CloseMidBody || response.fault == FakeResponse::Fault::ResetMidBody)
        body = body.left(qBound<qint64>(0, response.closeAfterBytes, body.size()));
    if (response.fault == FakeResponse::Fault::ResetMidBody) {
        c->dead = true;
        socket->write(body);
        socket->flush();
        QPointer<QTcpSocket> guard = socket;
        // Once the bytes have left, the connection is reset rather than closed: no FIN, an RST.
        QTimer::singleShot(50, socket, [guard] {
            if (guard)
                _reset(guard);
        });
        return;
    }

    QPointer<QTcpSocket> guard = socket;
    // The body may take many timer turns, so the connection is looked up again at its end. Until
    // then it stays busy and later requests wait.
    _sendPieces(c, body, response.chunkSize, response.streamIntervalMs, chunked, [this, guard, closing] {
        if (Connection *c = _connections.value(guard))
            _finishAnswer(c, closing);
    });
}

// Sends `data` and then calls `done`. Without an interval it is all written at once; with one, a
// piece goes out now and a timer calls this method again with the rest. Ten bytes in pieces of 4
// every 20 ms go out as 4 at 0 ms, 4 at 20 ms and 2 at 40 ms, and `done` follows at 60 ms.
// `pieceSize` must be at least 1.
void FakeHttpServer::_sendPieces(Connection *c, QByteArray data, int pieceSize, int intervalMs, bool chunked,
                                 std::function<void()> done)
{
    QTcpSocket *socket = c->socket;
    auto writePiece = [socket, chunked](const QByteArray &piece) {
        if (chunked)
            socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
        else
            socket->write(piece);
    };
    if (intervalMs <= 0) {
        if (chunked) {
            for (qsizetype i = 0; i < data.size(); i += pieceSize)
                writePiece(data.mid(i, pieceSize));
            // The chunk of size 0 tells the client that the body is complete.
            socket->write("0\r\n\r\n");
        } else {
            socket->write(data);
        }
        done();
        return;
    }
    if (data.isEmpty()) {
        if (chunked)
            socket->write("0\r\n\r\n");
        done();
        return;
    }
    writePiece(data.left(pieceSize));
    // Pushes the piece out now, so the client sees separate arrivals rather than one gathered
    // write.
    socket->flush();
    QByteArray rest = data.mid(pieceSize);
    QPointer<QTcpSocket> guard = socket;
    QTimer::singleShot(intervalMs, socket, [this, guard, rest, pieceSize, intervalMs, chunked, done] {
        // Not found when the client left or the server was closed between two pieces; the rest is
        // then dropped and `done` is not called.
        Connection *c = _connections.value(guard);
        if (!c)
            return;
        if (rest.isEmpty()) {
            if (chunked)
                guard->write("0\r\n\r\n");
            done();
            return;
        }
        _sendPieces(c, rest, pieceSize, intervalMs, chunked, done);
    });
}

// The option has to be set while the descriptor is still open, so it comes before abort(). The
// abort can emit disconnected and so delete the Connection.
void FakeHttpServer::_reset(QTcpSocket *socket)
{
    // No lingering: closing sends an RST instead of a FIN.
#ifndef _WIN32
    const linger hard{1, 0};
    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
#endif
    socket->abort();
}

void FakeHttpServer::_pumpEndless(QTcpSocket *socket, const QByteArray &piece)
{
    // Framed once, since the same chunk is repeated throughout: a single space becomes "1\r\n
    // \r\n".
    const QByteArray chunk = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    // Keeps a little queued for the client and writes more as it reads: the answer never ends, and
    // this side never holds more than a few hundred KiB of it.
    const auto pump = [socket, chunk] {
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 256 * 1024)
            socket->write(chunk);
    };
    // Each time bytes leave, the queue is topped up again; the pumping stops once the socket is no
    // longer connected.
    connect(socket, &QTcpSocket::bytesWritten, socket, pump);
    pump();
}

// Ends an answer whose body, if it has one, has been handed to the socket: either closes the
// connection or frees it for the next waiting request.
void FakeHttpServer::_finishAnswer(Connection *c, bool close)
{
    if (close) {
        c->dead = true;
        // Bytes still queued are sent before the connection closes. With none queued, disconnected
        // may come at once and delete `c`, so dead is set first and nothing follows.
        c->socket->disconnectFromHost();
        return;
    }
    c->busy = false;
    if (!c->waiting.isEmpty()) {
        // Taken one at a time: when this one is finished the method runs again, which keeps the
        // answers in the order of the requests.
        FakeRequest next = c->waiting.takeFirst();
        _dispatch(c, next);
    }
}
