#include "common/network/transport.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>

#include "common/network/extra_keys.h"
#include "failuretexts/texts.h"
#include "common/network/request_cancel.h"
#include "httprules/headers.h"
#include "utils/redact.h"

NetworkTransport::NetworkTransport(TransportSettings settings)
    : _settings(std::move(settings)), _nam(_makeManager())
{
}

QNetworkAccessManager *NetworkTransport::_makeManager() const
{
    auto *nam = new QNetworkAccessManager;
    nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    if (!_settings.useApplicationProxy)
        nam->setProxy(_settings.proxy);
    if (_settings.credentials) {
        // Each manager keeps its own credential cache, so the credentials of one client never reach
        // another server. A reply is answered once: Qt asks again for the same address only when the
        // answer was refused, and leaving that second request unanswered ends the reply with the
        // server's own 401 instead of asking forever.
        const TransportCredentials credentials = *_settings.credentials;
        QObject::connect(nam, &QNetworkAccessManager::authenticationRequired, nam,
                         [credentials](QNetworkReply *reply, QAuthenticator *authenticator) {
                             static const char *answered = "_zelvoAuthenticationAnswered";
                             if (reply->property(answered).toBool())
                                 return;
                             reply->setProperty(answered, true);
                             authenticator->setUser(credentials.user);
                             authenticator->setPassword(credentials.password);
                         });
    }
    return nam;
}

void NetworkTransport::_retireManager()
{
    // Qt's network thread of this manager may still be reading the answer given up (it reads a
    // chunked answer on while the socket has bytes) and then serves no other request: later
    // requests go through a manager of their own. Destroying the old one would wait for that
    // thread on this one, so it is kept until the transport goes; only the oldest few are kept.
    _retired.push_back(std::exchange(_nam, _makeManager()));
    if (_retired.size() > kRetiredManagers) {
        _retired.front()->deleteLater();
        _retired.erase(_retired.begin());
    }
}

NetworkTransport::~NetworkTransport()
{
    // Replies still running belong to the manager; let the event loop tear it down after them.
    _nam->deleteLater();
    for (QNetworkAccessManager *nam : _retired)
        nam->deleteLater();
}

HttpError transportError(const RequestOptions &options, int networkError, const QString &errorString, bool timedOut)
{
    using K = NativeClientException::Kind;
    QString message = redact::secrets(errorString);
    // Qt says "Connection closed" alike for a connection the server closed and one it reset.
    if (QNetworkReply::NetworkError(networkError) == QNetworkReply::RemoteHostClosedError)
        message = failuretexts::connectionClosed(message);
    // Qt's "Connection refused" is English whatever the interface's language.
    if (QNetworkReply::NetworkError(networkError) == QNetworkReply::ConnectionRefusedError)
        message = failuretexts::connectionRefused();
    if (timedOut) {
        // What the user reads is the time-out, not Qt's words for the abort that ended it
        // ("Operation canceled").
        const QString text = failuretexts::connectTimedOut(options.connectTimeoutMs);
        return HttpError(HttpErrorType::connectionTimeout, options, std::nullopt, NativeClientException{K::timeout, text},
                         text);
    }
    switch (QNetworkReply::NetworkError(networkError)) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return HttpError(HttpErrorType::unknown, options, std::nullopt, NativeClientException{K::connection, message},
                         message);
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return HttpError(HttpErrorType::receiveTimeout, options, std::nullopt,
                         NativeClientException{K::timeout, message}, message);
    case QNetworkReply::SslHandshakeFailedError:
        return HttpError(HttpErrorType::badCertificate, options, std::nullopt, NativeClientException{K::tls, message},
                         message);
    case QNetworkReply::OperationCanceledError:
        return HttpError(HttpErrorType::cancel, options, std::nullopt, NativeClientException{K::cancelled, message},
                         failuretexts::requestCancelled());
    default:
        return HttpError(HttpErrorType::unknown, options, std::nullopt,
                         NativeClientException{K::unclassified, message}, message);
    }
}

// A request its owner ended (RequestCancel), or one whose transport went while it ran.
static HttpError cancelledError(const RequestOptions &options, const QString &why)
{
    return HttpError(HttpErrorType::cancel, options, std::nullopt,
                     NativeClientException{NativeClientException::Kind::cancelled, why},
                     failuretexts::requestCancelled());
}

static void throwIfGivenUp(const RequestOptions &options, const httprules::AnswerGuard &guard)
{
    using Fault = httprules::AnswerGuard::Fault;
    switch (guard.fault()) {
    case Fault::none:
        return;
    case Fault::silent:
    case Fault::slow:
        // A time-out: not retried (the server may be busy with it still), but the next address may
        // answer.
        throw HttpError(HttpErrorType::receiveTimeout, options, std::nullopt,
                        NativeClientException{NativeClientException::Kind::timeout, guard.faultText()},
                        guard.faultText());
    case Fault::tooLarge:
        // Nothing of it is kept; asking again would only fetch it again.
        throw HttpError(HttpErrorType::unknown, options, std::nullopt, guard.faultText(), guard.faultText());
    case Fault::cutShort:
        // A broken connection, as when it breaks before the answer: worth asking again.
        throw HttpError(HttpErrorType::unknown, options, std::nullopt,
                        NativeClientException{NativeClientException::Kind::connection, guard.faultText()},
                        guard.faultText());
    }
}

QCoro::Task<RawResponse> NetworkTransport::fetch(RequestOptions options, QByteArray body)
{
    // A value with a line break would add headers of its own (Qt writes raw values as they are):
    // such a request is refused before anything is sent.
    for (const auto &[name, values] : options.headers.entries()) {
        for (const QString &v : values) {
            if (const QString fault = httprules::headerFault(name.toUtf8(), v.toUtf8()); !fault.isEmpty())
                throw HttpError(HttpErrorType::unknown, options, std::nullopt, failuretexts::requestNotSent(fault),
                                failuretexts::requestNotSent(fault));
        }
    }

    // An owner that has ended its requests gets none sent, re-sends included.
    const QPointer<RequestCancel> owner =
        options.extra.get<QPointer<RequestCancel>>(extra_keys::requestCancel).value_or(nullptr);
    if (owner && owner->isCancelled())
        throw cancelledError(options, QStringLiteral("Cancelled by its owner"));

    QNetworkRequest request(options.uri());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, _settings.http2);
    httprules::AnswerGuard::prepare(request, _settings.answerLimits);
    for (const auto &[name, values] : options.headers.entries()) {
        for (const QString &v : values)
            request.setRawHeader(name.toUtf8(), v.toUtf8());   // Qt joins repeated names
    }
    if (request.url().scheme() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        if (!_settings.extraRootCertificates.isEmpty())
            tls.addCaCertificates(_settings.extraRootCertificates);
        if (_settings.ignoreSslCertificates)
            tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        request.setSslConfiguration(tls);
    }

    const QByteArray verb = options.method.toUpper().toLatin1();
    // A HEAD goes out as a real HEAD: sent as a verb of its own, Qt would wait for the body that the
    // answer's Content-Length announces, which never comes. A GET without a body goes out without a
    // data device: only then does Qt report each time it has written the request (it sends a
    // request again when its connection broke first). Other methods keep theirs, so that a request
    // without a body still says "Content-Length: 0".
    QPointer<QNetworkReply> reply;
    if (verb == "HEAD")
        reply = _nam->head(request);
    else if (verb == "GET" && body.isNull())
        reply = _nam->sendCustomRequest(request, verb);
    else
        reply = _nam->sendCustomRequest(request, verb, body);
    if (_settings.ignoreSslCertificates)
        QObject::connect(reply, &QNetworkReply::sslErrors, reply, [r = reply.data()] { r->ignoreSslErrors(); });

    // Aborting takes a request still queued by Qt's HTTP stack out of its queue unsent, and
    // closes the connection of one under way.
    if (owner)
        owner->adopt(reply);

    // Qt only knows an inactivity time-out; the connect time-out runs from the moment a socket
    // starts connecting until the request has been written.
    auto timedOut = std::make_shared<bool>(false);
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(options.connectTimeoutMs);
    QObject::connect(timer, &QTimer::timeout, reply, [timedOut, r = reply.data()] {
        *timedOut = true;
        r->abort();
    });
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, timer, qOverload<>(&QTimer::start));
    QObject::connect(reply, &QNetworkReply::requestSent, timer, &QTimer::stop);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, &QTimer::stop);

    // How long and how large the answer may be; the guard also collects the body as it arrives.
    httprules::AnswerGuard *guard = httprules::AnswerGuard::watch(
        reply, _settings.answerLimits, _settings.timers ? *_settings.timers : TimerSource::system());

    co_await qCoro(reply.data()).waitForFinished();
    // Aborted by its owner: that abort ran inside the owner's close, often while its screen is
    // being torn down, or while the router changed pages (set aside). The failure goes on from the
    // next turn of the event loop, not from within.
    const bool setAside = RequestCancel::wasSetAside(reply);
    if ((owner && owner->isCancelled()) || setAside)
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (setAside) {
        if (reply)
            reply->deleteLater();
        options.extra.set(extra_keys::setAside, true);
        throw cancelledError(options, QStringLiteral("Set aside by its owner"));
    }
    if (!reply)
        throw cancelledError(options, QStringLiteral("Transport closed"));
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> replyOwner(reply.data(),
                                                                         [](QNetworkReply *r) { r->deleteLater(); });
    timer->stop();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = reply->error();
    // Ended by its owner: whatever part of an answer had come is dropped, not retried.
    if (error == QNetworkReply::OperationCanceledError && !*timedOut && owner && owner->isCancelled())
        throw cancelledError(options, QStringLiteral("Cancelled by its owner"));
    // Errors below 200 are transport failures (connection, proxy); a body cut short after the
    // headers is one too. HTTP error statuses are answers and go to status validation.
    const bool transportFailure = error != QNetworkReply::NoError
        && (error < 200 || error == QNetworkReply::ProtocolFailure || !status.isValid() || *timedOut);
    if (!*timedOut) {
        using Fault = httprules::AnswerGuard::Fault;
        if ((guard->fault() == Fault::silent || guard->fault() == Fault::slow) && reply->manager() == _nam)
            _retireManager();
        throwIfGivenUp(options, *guard);
    }
    if (transportFailure)
        throw transportError(options, int(error), reply->errorString(), *timedOut);

    RawResponse raw;
    raw.statusCode = status.toInt();
    raw.reasonPhrase = QString::fromUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    for (const auto &pair : reply->rawHeaderPairs())
        raw.headers.add(QString::fromLatin1(pair.first).toLower(), QString::fromUtf8(pair.second));
    raw.body = guard->takeBody();
    co_return raw;
}
