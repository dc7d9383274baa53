#include "common/network/transport.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include "utils/redact.h"

NetworkTransport::NetworkTransport(TransportSettings settings)
    : _settings(std::move(settings)), _nam(new QNetworkAccessManager)
{
    _nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    if (!_settings.useApplicationProxy)
        _nam->setProxy(_settings.proxy);
    if (_settings.credentials) {
        // Each manager keeps its own credential cache, so the credentials of one client never reach
        // another server. A reply is answered once: Qt asks again for the same address only when the
        // answer was refused, and leaving that second request unanswered ends the reply with the
        // server's own 401 instead of asking forever.
        const TransportCredentials credentials = *_settings.credentials;
        QObject::connect(_nam, &QNetworkAccessManager::authenticationRequired, _nam,
                         [credentials](QNetworkReply *reply, QAuthenticator *authenticator) {
                             static const char *answered = "_zelvoAuthenticationAnswered";
                             if (reply->property(answered).toBool())
                                 return;
                             reply->setProperty(answered, true);
                             authenticator->setUser(credentials.user);
                             authenticator->setPassword(credentials.password);
                         });
    }
}

NetworkTransport::~NetworkTransport()
{
    // Replies still running belong to the manager; let the event loop tear it down after them.
    _nam->deleteLater();
}

HttpError transportError(const RequestOptions &options, int networkError, const QString &errorString, bool timedOut)
{
    using K = NativeClientException::Kind;
    const QString message = redact::secrets(errorString);
    if (timedOut) {
        return HttpError(HttpErrorType::connectionTimeout, options, std::nullopt,
                         NativeClientException{K::timeout, message},
                         QStringLiteral("The request connection took longer than %1 ms and it was aborted.")
                             .arg(options.connectTimeoutMs));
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
                         QStringLiteral("The request was cancelled."));
    default:
        return HttpError(HttpErrorType::unknown, options, std::nullopt,
                         NativeClientException{K::unclassified, message}, message);
    }
}

QCoro::Task<RawResponse> NetworkTransport::fetch(RequestOptions options, QByteArray body)
{
    QNetworkRequest request(options.uri());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, _settings.http2);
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
    // A HEAD sent as a verb of its own is read like any other answer: Qt then waits for the body
    // that the answer's Content-Length announces, which never comes.
    QPointer<QNetworkReply> reply =
        verb == "HEAD" ? _nam->head(request) : _nam->sendCustomRequest(request, verb, body);
    if (_settings.ignoreSslCertificates)
        QObject::connect(reply, &QNetworkReply::sslErrors, reply, [r = reply.data()] { r->ignoreSslErrors(); });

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

    // The idle time-out runs from the start and again from every sign of life of the exchange
    // (Qt 6.4 does not report `requestSent` for every request, so the start is the send itself).
    auto idleTimedOut = std::make_shared<bool>(false);
    if (_settings.idleTimeoutMs > 0) {
        auto *idle = new QTimer(reply);
        idle->setSingleShot(true);
        idle->setInterval(_settings.idleTimeoutMs);
        QObject::connect(idle, &QTimer::timeout, reply, [idleTimedOut, timer, r = reply.data()] {
            if (timer->isActive())
                return;   // still connecting: the connect time-out decides
            *idleTimedOut = true;
            r->abort();
        });
        QObject::connect(reply, &QNetworkReply::requestSent, idle, qOverload<>(&QTimer::start));
        QObject::connect(reply, &QNetworkReply::encrypted, idle, qOverload<>(&QTimer::start));
        QObject::connect(reply, &QNetworkReply::metaDataChanged, idle, qOverload<>(&QTimer::start));
        QObject::connect(reply, &QNetworkReply::downloadProgress, idle, qOverload<>(&QTimer::start));
        QObject::connect(reply, &QNetworkReply::uploadProgress, idle, qOverload<>(&QTimer::start));
        QObject::connect(reply, &QNetworkReply::finished, idle, &QTimer::stop);
        idle->start();
    }

    co_await qCoro(reply.data()).waitForFinished(std::chrono::milliseconds(-1));
    if (!reply) {
        throw HttpError(HttpErrorType::cancel, options, std::nullopt,
                        NativeClientException{NativeClientException::Kind::cancelled, QStringLiteral("Transport closed")},
                        QStringLiteral("The request was cancelled."));
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply.data(),
                                                                     [](QNetworkReply *r) { r->deleteLater(); });
    timer->stop();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = reply->error();
    // Errors below 200 are transport failures (connection, proxy); a body cut short after the
    // headers is one too. HTTP error statuses are answers and go to status validation.
    const bool transportFailure = error != QNetworkReply::NoError
        && (error < 200 || error == QNetworkReply::ProtocolFailure || !status.isValid() || *timedOut);
    if (*idleTimedOut && !*timedOut) {
        throw HttpError(HttpErrorType::receiveTimeout, options, std::nullopt,
                        NativeClientException{NativeClientException::Kind::timeout,
                                              QStringLiteral("No data for %1 ms").arg(_settings.idleTimeoutMs)},
                        QStringLiteral("The answer stopped for longer than %1 ms and the request was aborted.")
                            .arg(_settings.idleTimeoutMs));
    }
    if (transportFailure)
        throw transportError(options, int(error), reply->errorString(), *timedOut);

    RawResponse raw;
    raw.statusCode = status.toInt();
    raw.reasonPhrase = QString::fromUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    for (const auto &pair : reply->rawHeaderPairs())
        raw.headers.add(QString::fromLatin1(pair.first).toLower(), QString::fromUtf8(pair.second));
    raw.body = reply->readAll();
    co_return raw;
}
