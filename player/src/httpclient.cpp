/*
 * Sends HTTP calls for coroutine callers and turns what comes of them into HttpResponse values.
 * The get and post forms funnel into request(), which checks the headers, then loops over
 * redirects: buildRequest() makes the hop's request, a guard watches the answer's size and timing,
 * and makeResponse() copies the finished reply. One elapsed timer covers the whole loop, so
 * redirects share the call's time-out. Managers whose answers stalled are set aside by
 * retireManager(), and later calls use the new one. After the wait in request() the client may be
 * gone, so its members are touched only once that has been ruled out.
 */
#include "httpclient.h"
#include "objectguard.h"

#include "failuretexts/texts.h"
#include "httprules/addressvalues.h"
#include "httprules/headers.h"
#include "httprules/redirects.h"
#include "redact/redact.h"
#include "showntext/showntext.h"
#include "timedwait.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTime>
#include <QUrl>
#include <QtGlobal>

#include <chrono>
#include <exception>

namespace zelvo::player {

namespace {

// Frame the start and end markers that logRequest() and logResponse() write around their blocks at
// level 4.
const QString Separator46 = QString(46, u'=');
const QString Separator59 = QString(59, u'=');

// Wall-clock time for the log lines only; durations come from the QElapsedTimer in request(),
// which a clock change does not disturb.
QString now()
{
    return QTime::currentTime().toString(QString::fromUtf8("hh:mm:ss.zzz"));
}

// Gives the name for log lines; the switch in request() picks the actual Qt call. "UNKNOWN" can
// appear there because request() logs before it checks the method code.
QString methodName(int method)
{
    switch (method) {
    case HttpClient::Get:
        return QString::fromUtf8("GET");
    case HttpClient::Post:
        return QString::fromUtf8("POST");
    case HttpClient::Put:
        return QString::fromUtf8("PUT");
    case HttpClient::Delete:
        return QString::fromUtf8("DELETE");
    case HttpClient::Patch:
        return QString::fromUtf8("PATCH");
    default:
        return QString::fromUtf8("UNKNOWN");
    }
}

// Header names whose values are credentials.
bool isSecretHeader(const QString &name)
{
    // HTTP header names ignore case, so the comparison must too. This list decides what
    // formatMap() masks in the log; what is withheld after a redirect is decided by
    // httprules::isCredentialHeader().
    return name.compare(QLatin1String("Authorization"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("X-Emby-Token"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("X-MediaBrowser-Token"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("X-Emby-Authorization"), Qt::CaseInsensitive) == 0;
}

}   // namespace

// ---------------------------------------------------------------------------------------------

QString HttpClient::HttpResponse::errorMessage() const
{
    // A body that yields no showable text falls through to the client's own sentence. With
    // errorString "Host not found" and no HTTP status the result is "Request failed: Host not
    // found (Status: 0)".
    if (!body.isEmpty()) {
        const QString text = showntext::plain(QString::fromUtf8(body));
        if (!text.isEmpty())
            return text;
    }
    // Both filled at once: an error text holding "%2..." (a percent-encoded address) must not
    // have the status written into it.
    return QString::fromUtf8("Request failed: %1 (Status: %2)").arg(errorString, QString::number(statusCode));
}

QJsonObject HttpClient::HttpResponse::toJsonObject() const
{
    // An empty body is a parse error and an array is not an object, so both give an empty object,
    // which a caller cannot tell from a body of "{}".
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    return doc.object();
}

// ---------------------------------------------------------------------------------------------

HttpClient::HttpClient(QObject *parent)
    : QObject(parent), _manager(new QNetworkAccessManager(this))
{
    // Makes the type known to Qt's meta-object system at run time, so that requestFinished can
    // carry it through a queued connection.
    qRegisterMetaType<HttpClient::HttpResponse>();
    // Map keys compare with case: a later "content-type" would be a second entry beside
    // "Content-Type". Keep the spelling used here when replacing a default.
    _defaultHeaders.insert(QString::fromUtf8("Accept"), QString::fromUtf8("application/json, text/plain, */*"));
    _defaultHeaders.insert(QString::fromUtf8("Content-Type"), QString::fromUtf8("application/json"));
    _defaultHeaders.insert(QString::fromUtf8("User-Agent"),
                           QString::fromUtf8("HttpClient/2.0 (Qt %1)").arg(QString::fromUtf8(QT_VERSION_STR)));
}

void HttpClient::setUserAgent(const QString &userAgent)
{
    // Replaces the Qt-version text set by the constructor; the other defaults stay.
    _defaultHeaders.insert(QString::fromUtf8("User-Agent"), userAgent);
}

void HttpClient::setDefaultHeaders(const QVariantMap &headers)
{
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
        _defaultHeaders.insert(it.key(), it.value());
}

void HttpClient::setIgnoreSsl(bool ignore)
{
    _ignoreSsl = ignore;
}

QCoro::Task<HttpClient::HttpResponse> HttpClient::get(QString url, QVariantMap headers, QVariantMap params, int timeoutMs)
{
    // request() takes params before headers, the reverse of the order here. Both are QVariantMap,
    // so the compiler would not notice a swap.
    return request(Get, std::move(url), QByteArray(), std::move(params), std::move(headers), timeoutMs);
}

QCoro::Task<HttpClient::HttpResponse> HttpClient::post(QString url, QVariantMap headers, QVariantMap params,
                                                       QByteArray body, int timeoutMs)
{
    return request(Post, std::move(url), std::move(body), std::move(params), std::move(headers), timeoutMs);
}

QCoro::Task<HttpClient::HttpResponse> HttpClient::post(QString url, QVariantMap headers, QVariantMap params,
                                                       QJsonObject body, int timeoutMs)
{
    // The object is serialised without line breaks or indentation; its type is announced by the
    // default Content-Type header unless the caller's headers replace it.
    return request(Post, std::move(url), QJsonDocument(body).toJson(QJsonDocument::Compact), std::move(params),
                   std::move(headers), timeoutMs);
}

void HttpClient::retireManager()
{
    // Qt's network thread of this manager may still be reading the answer given up (it reads a
    // chunked answer on while the socket has bytes) and then serves no other request: later calls
    // go through a manager of their own. Destroying the old one would wait for that thread, so it
    // is kept (the oldest few only) until the client goes.
    _retired.append(std::exchange(_manager, new QNetworkAccessManager(this)));
    // The fifth retirement makes the list five long and drops its first entry, so the four latest
    // remain. Those are children of the client and are destroyed with it.
    if (_retired.size() > 4)
        _retired.takeFirst()->deleteLater();
}

// The whole-answer limit is left alone here, because request() sets it anew for each hop. The
// timer source is borrowed, not owned: it must outlive the calls that use it, and passing none
// goes back to the system's timers.
void HttpClient::setAnswerLimits(std::chrono::milliseconds silence, qint64 maxBytes, TimerSource *timers)
{
    _answerLimits.silence = silence;
    _answerLimits.maxBytes = maxBytes;
    _timers = timers;
}

// The parameters are taken by value because the coroutine outlives the caller's expression:
// references could dangle once it is suspended.
QCoro::Task<HttpClient::HttpResponse> HttpClient::request(int method, QString url, QByteArray body, QVariantMap params,
                                                          QVariantMap headers, int timeoutMs)
{
    // This first address names the call in its signals and log lines, even after a redirect has
    // led elsewhere, so a listener can match them to one call.
    const QString fullUrl = urlWithQuery(url, params);
    const QString name = methodName(method);
    // A time-out of -1 or 0 takes the client's own, 60000 ms by default, while 1 and above count
    // as given.
    const int wait = timeoutMs >= 1 ? timeoutMs : _timeout;
    // The merged map serves the log and the header check. buildRequest() gets the call's own
    // headers instead and combines them again, since it may have to leave some out.
    QVariantMap merged = _defaultHeaders;
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
        merged.insert(it.key(), it.value());

    logRequest(name, fullUrl, merged, body);
    emit requestStarted(fullUrl);

    // Relies on the enum running without gaps from Get to Patch; a method added outside that range
    // would be refused here.
    if (method < Get || method > Patch) {
        HttpResponse r;
        r.errorString = QString::fromUtf8("Failed to create network request");
        r.networkError = QNetworkReply::UnknownNetworkError;
        co_return r;
    }
    // A header value with a line break would add headers of its own: nothing is sent.
    for (auto it = merged.constBegin(); it != merged.constEnd(); ++it) {
        // An empty text means the header is acceptable. The defaults are checked along with the
        // call's own headers, and the first fault ends the call.
        const QString fault = httprules::headerFault(it.key().toUtf8(), it.value().toString().toUtf8());
        if (fault.isEmpty())
            continue;
        HttpResponse r;
        r.errorString = redact(failuretexts::requestNotSent(fault));
        r.networkError = QNetworkReply::ProtocolInvalidOperationError;
        log(1, QString::fromUtf8("[%1] [REFUSED] %2 %3: %4").arg(now(), name, redact(fullUrl), r.errorString));
        co_return r;
    }

    // Lets the code after the wait see whether the client still exists; `this` alone cannot tell.
    const ObjectGuard self(this);
    // Started once, before the first hop, so that the time spent on earlier hops counts against
    // the call's time-out.
    QElapsedTimer timer;
    timer.start();
    QUrl address(fullUrl);
    bool credentials = true;
    bool answered = false;   // an answer came (logged as such); otherwise a line of its own was written
    HttpResponse response;
    // Each pass sends one request. The loop goes round again only for a redirect that is followed;
    // every other outcome breaks out or returns.
    for (int hop = 0;; ++hop) {
        answered = false;
        const QNetworkRequest req = buildRequest(address, headers, credentials);
        QNetworkReply *raw = nullptr;
        switch (method) {
        case Get:
            raw = _manager->get(req);
            break;
        case Post:
            raw = _manager->post(req, body);
            break;
        case Put:
            raw = _manager->put(req, body);
            break;
        case Delete:
            raw = _manager->deleteResource(req);
            break;
        // Only Patch can arrive here, since codes outside the enum were refused above. Qt has no
        // patch call taking a request and bytes that is used here, so the verb is passed by name.
        default:
            raw = _manager->sendCustomRequest(req, "PATCH", body);
            break;
        }
        // Becomes null if the reply is deleted during the wait, for instance with the manager that
        // owns it. After the wait the code goes through this pointer and no longer through `raw`.
        QPointer<QNetworkReply> reply(raw);
        connect(raw, &QNetworkReply::sslErrors, this, &HttpClient::onSslErrors);
        // Using `this` as the context drops the connection when the client is destroyed, so the
        // lambda cannot run on a dead object. The address is captured by value for the same
        // reason.
        connect(raw, &QNetworkReply::requestSent, this, [this, fullUrl] { emit requestSent(fullUrl); });
        connect(raw, &QNetworkReply::downloadProgress, this, [this, fullUrl](qint64 received) {
            if (received > 0)
                emit dataReceived(fullUrl);
        });
        // The call's time-out is the whole-answer limit of what is left of it: the guard ends an
        // answer that is still coming with that limit's text, as `app` does, not as a silence.
        // (On the first hop the whole of it: the user reads the time-out the call has.)
        const qint64 left = hop == 0 ? wait : qMax<qint64>(1, wait - timer.elapsed());
        // A copy, so that calls running side by side keep their own remaining time. With a
        // time-out of 60000 ms and 45000 ms gone by the second hop, that hop gets 15000 ms; with
        // nothing left it still gets 1 ms, not zero or less.
        httprules::AnswerLimits limits = _answerLimits;
        limits.whole = std::chrono::milliseconds(left);
        httprules::AnswerGuard *guard =
            httprules::AnswerGuard::watch(raw, limits, _timers ? *_timers : TimerSource::system());

        bool timedOut = false;
        try {
            // Only a backstop: the guard's limit comes first (a coarse timer may fire early).
            const qint64 backstop = left + qMax<qint64>(1000, left / 10);
            // With 60000 ms left the backstop is 66000 ms (a tenth more); with 5000 ms left it is
            // 6000 ms, as the margin is at least one second.
            QCoro::Task<bool> finishing = zelvo::untilFinishedOrTime(raw, std::chrono::milliseconds(backstop));
            const bool finished = co_await std::move(finishing);
            // Must stay the first test after the wait: everything below uses the reply or the
            // client's members.
            if (!self || !reply) {
                // The client (and with it its manager and replies) went away while we waited.
                response = HttpResponse();
                response.networkError = QNetworkReply::OperationCanceledError;
                response.errorString = QString::fromUtf8("Operation canceled");
                response.elapsedMs = timer.elapsed();
                if (reply)
                    reply->deleteLater();
                co_return response;
            }
            if (!finished) {
                // Only noted here; the abort and the 408 response follow after the try block.
                timedOut = true;
            } else if (guard->fault() != httprules::AnswerGuard::Fault::none) {
                // Starts from an empty response, so no part of the body received so far reaches
                // the caller.
                response = HttpResponse();
                // An oversized or cut-off answer keeps the status the server sent, or 0 if none
                // came; the other faults replace it with 408 below.
                response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                if (guard->fault() == httprules::AnswerGuard::Fault::tooLarge) {
                    response.networkError = QNetworkReply::UnknownContentError;
                } else if (guard->fault() == httprules::AnswerGuard::Fault::cutShort) {
                    response.networkError = QNetworkReply::RemoteHostClosedError;
                } else {
                    response.statusCode = 408;
                    response.networkError = QNetworkReply::TimeoutError;
                }
                response.errorString = guard->faultText();
                response.elapsedMs = timer.elapsed();
                const bool slow = guard->fault() == httprules::AnswerGuard::Fault::slow;
                log(2, QString::fromUtf8(slow ? "[%1] [TIMEOUT] HTTP Timeout: %2 %3: %4" : "[%1] [GIVEN UP] %2 %3: %4").arg(now(), name, redact(fullUrl), response.errorString));
                // Several calls can stall on the same manager. The first one replaces it, and the
                // comparison keeps the others from retiring the fresh manager in turn.
                if ((slow || guard->fault() == httprules::AnswerGuard::Fault::silent) && reply->manager() == _manager)
                    retireManager();
            } else {
                // The body comes from the guard, which has been collecting it, and not from
                // reading the reply.
                response = makeResponse(reply, timer.elapsed(), guard->takeBody());
                // Also set for a finished reply that failed, such as a refused connection:
                // logResponse() then writes it as an error.
                answered = true;
            }
        } catch (const std::exception &e) {
            // The reply may still be running when something throws, so it is stopped. The
            // exception becomes a response because callers expect a value.
            if (reply)
                reply->abort();
            response = HttpResponse();
            response.networkError = QNetworkReply::UnknownNetworkError;
            response.errorString = QString::fromUtf8("Exception: %1").arg(QString::fromUtf8(e.what()));
            response.elapsedMs = timer.elapsed();
        }
        if (timedOut) {
            // The manager is replaced before the abort, so that a call started in reaction to the
            // abort already uses the new one.
            if (reply->manager() == _manager)
                retireManager();
            reply->abort();
            response = HttpResponse();
            response.statusCode = 408;
            response.networkError = QNetworkReply::TimeoutError;
            response.errorString = QString::fromUtf8("Request timeout");
            response.elapsedMs = timer.elapsed();
            log(2, QString::fromUtf8("[%1] [TIMEOUT] HTTP Timeout: %2 %3").arg(now(), name, redact(fullUrl)));
        }
        if (reply)
            reply->deleteLater();
        // A redirect status that is not followed, such as 302, ends the loop as the call's own
        // result, and isSuccess() is false for it.
        if (timedOut || response.networkError != 0 || !httprules::isFollowedRedirect(response.statusCode))
            break;
        // deleteLater() only queues the deletion, and nothing is awaited in between, so the reply
        // can still be read here.
        const QString location = reply ? QString::fromUtf8(reply->rawHeader("Location")) : QString();
        const QUrl target = httprules::redirectTarget(address, location);
        // Without a usable target the redirect answer itself is returned and logged like any
        // other.
        if (location.isEmpty() || !httprules::isWebAddress(target))
            break;
        // With a limit of 10, hops 0 to 10 are sent, eleven requests in all; a redirect in the
        // answer to hop 10 gives 11 > 10 and ends the call.
        if (hop + 1 > httprules::kMaxRedirects) {
            // Keeps logResponse() from running after the loop, since this outcome writes its own
            // line.
            answered = false;
            response = HttpResponse();
            response.networkError = QNetworkReply::TooManyRedirectsError;
            response.errorString = failuretexts::tooManyRedirects();
            response.elapsedMs = timer.elapsed();
            log(1, QString::fromUtf8("[%1] [ERR] %2 %3: %4").arg(now(), name, redact(fullUrl), response.errorString));
            break;
        }
        // Only 307 and 308 come here: same method, same body. Another origin never sees the
        // server's credentials, neither now nor on a later hop, and a body with a password or key
        // is not sent there at all.
        if (httprules::isCrossOrigin(address, target)) {
            // Tested before the next hop is built, so the body has not left for the other origin
            // when the call is refused.
            if (httprules::bodyCarriesCredentials(body)) {
                answered = false;
                response = HttpResponse();
                response.networkError = QNetworkReply::ProtocolUnknownError;
                response.errorString = redact(httprules::credentialsNotRedirectedText(target));
                response.elapsedMs = timer.elapsed();
                log(1, QString::fromUtf8("[%1] [REFUSED] %2 %3: %4").arg(now(), name, redact(fullUrl), response.errorString));
                break;
            }
            credentials = false;
        }
        // Because `credentials` stays false once cleared, the addresses of all later hops are
        // stripped as well, even when they remain on the new origin.
        address = credentials ? target : httprules::withoutCredentials(target);
    }
    // Logs the final answer only; the redirects on the way to it leave no response line.
    if (answered)
        logResponse(name, fullUrl, response);
    // Reached without a client when an exception was caught after it had gone: no signal may be
    // emitted then.
    if (!self)
        co_return response;
    // The response lives in the coroutine's frame, so it can still be returned if a slot deletes
    // the client.
    emit requestFinished(fullUrl, response);
    co_return response;
}

QString HttpClient::urlWithQuery(const QString &url, const QVariantMap &params)
{
    if (params.isEmpty())
        return url;
    // Each key and value encoded as every address of the programs carries them ("+", "&", "#" and
    // the rest inside their item); a string list repeats its key, a value without text is a bare key.
    QStringList items;
    // An empty string list adds no item at all, so its key does not appear in the query.
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        if (it.value().typeId() == QMetaType::QStringList) {
            for (const QString &v : it.value().toStringList())
                items << httprules::queryItem(it.key(), v);
        } else {
            items << httprules::queryItem(it.key(), it.value().toString());
        }
    }
    QUrl u(url);
    // The items are already encoded, and strict mode keeps QUrl from repairing percent signs in
    // them. setQuery() replaces a query that `url` already had: "/a?x=1" with a parameter y keeps
    // only y.
    u.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    return u.toString(QUrl::FullyEncoded);
}

QString HttpClient::redact(const QString &text)
{
    // The leading "::" is needed: inside the class, plain `redact` names this function and not the
    // namespace.
    return ::redact::secrets(text, QString::fromLatin1(::redact::kLogMask));
}

QNetworkRequest HttpClient::buildRequest(const QUrl &address, const QVariantMap &headers, bool credentials) const
{
    QNetworkRequest req(address);
    // Redirects are followed by request() under the shared rules, never by Qt.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Qt 6 allows HTTP/2 by default, so it has to be switched off to keep these requests on
    // HTTP/1.1.
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    req.setAttribute(QNetworkRequest::Http2DirectAttribute, false);
    httprules::AnswerGuard::prepare(req, _answerLimits);
    // Both header sets pass through this filter, so a credential header given for a single call is
    // withheld just like a default one.
    const auto set = [&req, credentials](const QString &name, const QVariant &value) {
        if (credentials || !httprules::isCredentialHeader(name))
            req.setRawHeader(name.toUtf8(), value.toString().toUtf8());
    };
    for (auto it = _defaultHeaders.constBegin(); it != _defaultHeaders.constEnd(); ++it)
        set(it.key(), it.value());
    // Comes after the defaults because setRawHeader() overwrites a header of the same name,
    // whatever its case: the call's own value wins.
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
        set(it.key(), it.value());
    // Only an https address is given its TLS settings: asking whether TLS is supported loads Qt's
    // TLS back-ends with OpenSSL, a cost a plain http request (the player's start-up item from a
    // server on the local network) would otherwise pay on the way to the first picture.
    if (address.scheme() == QLatin1String("https") && QSslSocket::supportsSsl()) {
        // A copy of the application's default configuration: the verify mode set on it affects
        // this request alone.
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setPeerVerifyMode(_ignoreSsl ? QSslSocket::VerifyNone : QSslSocket::VerifyPeer);
        req.setSslConfiguration(ssl);
    }
    return req;
}

void HttpClient::onSslErrors(const QList<QSslError> &errors)
{
    Q_UNUSED(errors);
    // sender() names the reply only while the slot is called directly by the signal, and
    // ignoreSslErrors() has to be called during that same emission to take effect. If it is not
    // called, the handshake fails and the error arrives in the response.
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (reply && _ignoreSsl)
        reply->ignoreSslErrors();
}

HttpClient::HttpResponse HttpClient::makeResponse(QNetworkReply *reply, qint64 elapsedMs, QByteArray body) const
{
    HttpResponse r;
    // A reply without an HTTP status has no such attribute, and toInt() then gives 0.
    r.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = std::move(body);
    // Qt reports HTTP error statuses here too, for example 404 as ContentNotFoundError, so a value
    // other than 0 does not mean that no answer came.
    r.networkError = reply->error();
    // Qt's error text names the whole address, query included: mask credentials in it.
    r.errorString = redact(reply->errorString());
    r.elapsedMs = elapsedMs;
    for (const auto &pair : reply->rawHeaderPairs())
        r.headers.insert(QString::fromUtf8(pair.first), QString::fromUtf8(pair.second));
    return r;
}

void HttpClient::log(int level, const QString &text)
{
    // Lower numbers are more urgent: with _logLevel at 2, levels 1 and 2 are written while 3 and 4
    // are dropped.
    if (!_loggingEnabled || level > _logLevel)
        return;
    switch (level) {
    case 1:
        qCritical().noquote() << "HttpClient:" << text;
        break;
    case 2:
        qWarning().noquote() << "HttpClient:" << text;
        break;
    case 3:
        qInfo().noquote() << "HttpClient:" << text;
        break;
    default:
        qDebug().noquote() << "HttpClient:" << text;
        break;
    }
}

void HttpClient::logRequest(const QString &method, const QString &url, const QVariantMap &headers, const QByteArray &body)
{
    // log() would drop these lines anyway; returning early spares the formatting and masking of
    // headers and body.
    if (!_loggingEnabled || _logLevel < 4)
        return;
    log(4, Separator46 + QString::fromUtf8("RequestStart") + Separator59);
    QString text = QString::fromUtf8("[%1] -> HTTP Request: %2 %3").arg(now(), method, redact(url));
    if (!headers.isEmpty())
        text += QString::fromUtf8("\n    [H] Headers: %1").arg(formatMap(headers));
    if (!body.isEmpty())
        text += QString::fromUtf8("\n    [B] Body: %1").arg(formatBody(body, headers.value(QString::fromUtf8("Content-Type")).toString()));
    log(4, text);
    log(4, Separator46 + QString::fromUtf8("RequestEnd") + Separator59);
}

void HttpClient::logResponse(const QString &method, const QString &url, const HttpResponse &response)
{
    if (!_loggingEnabled)
        return;
    if (_logLevel >= 4)
        log(4, Separator46 + QString::fromUtf8("ResponseStart") + Separator59);
    const bool ok = response.isSuccess();
    QString text = QString::fromUtf8("[%1] %2 HTTP Response: %3 %4 - Status: %5 (%6ms)")
                       .arg(now(), ok ? QString::fromUtf8("[OK]") : QString::fromUtf8("[ERR]"), method, redact(url),
                            QString::number(response.statusCode), QString::number(response.elapsedMs));
    if (response.networkError != 0)
        text += QString::fromUtf8("\n    [!] Error: %1").arg(redact(response.errorString));
    if (!response.headers.isEmpty() && _logLevel >= 4)
        text += QString::fromUtf8("\n    [H] Response Headers: %1").arg(formatMap(response.headers));
    if (!response.body.isEmpty() && _logLevel >= 4)
        text += QString::fromUtf8("\n    [B] Response Body (%1 bytes): %2")
                    .arg(QString::number(response.body.size()),
                         formatBody(response.body, response.headers.value(QString::fromUtf8("Content-Type")).toString()));
    // A success is information and anything else critical: at _logLevel 2 a 200 leaves no line,
    // while a 404 does.
    log(ok ? 3 : 1, text);
    if (_logLevel >= 4)
        log(4, Separator46 + QString::fromUtf8("ResponseEnd") + Separator59);
}

QString HttpClient::formatMap(const QVariantMap &map) const
{
    QStringList parts;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        // Credential headers lose their whole value; in the others only the secrets that redact()
        // finds are masked, so a token inside an address is covered too.
        const QString value = isSecretHeader(it.key()) ? QString::fromUtf8("***") : redact(it.value().toString());
        parts << QString::fromUtf8("%1: %2").arg(it.key(), value);
    }
    return QLatin1Char('{') + parts.join(QString::fromUtf8(", ")) + QLatin1Char('}');
}

QString HttpClient::formatBody(const QByteArray &body, const QString &contentType) const
{
    // A body's first kilobyte at most; an answer's stream addresses carry the access token, which
    // is masked as in every other line.
    constexpr qsizetype kMaxBodyLogLength = 1024;
    // A body of 5000 bytes is shown as its first 1024 followed by "... (5000 bytes total)". It is
    // not tried as JSON, which would not parse once cut. The cut counts bytes and may split a
    // multi-byte character.
    if (body.size() > kMaxBodyLogLength)
        return redact(QString::fromUtf8("%1... (%2 bytes total)")
                          .arg(QString::fromUtf8(body.left(kMaxBodyLogLength)), QString::number(body.size())));
    // JSON is written out again in compact form, so an indented body takes one line; a body that
    // does not parse is logged as plain text.
    if (contentType.contains(QLatin1String("json"), Qt::CaseInsensitive)) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
        if (error.error == QJsonParseError::NoError)
            return redact(QString::fromUtf8(doc.toJson(QJsonDocument::Compact)));
    }
    return redact(QString::fromUtf8(body));
}

}   // namespace zelvo::player
