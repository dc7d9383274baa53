#pragma once
// Transports: what actually puts a request on the wire. Both sit on QNetworkAccessManager with
// Qt's own redirect following switched off (only 307/308 are followed, by the redirect step).

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QSslCertificate>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "common/network/http_types.h"
#include "httprules/answerguard.h"

class QNetworkAccessManager;
class QNetworkReply;

// The raw answer of a transport, before the response transformer.
struct RawResponse
{
    int statusCode = 0;
    QString reasonPhrase;
    HttpHeaders headers;
    QByteArray body;
};

class Transport
{
public:
    virtual ~Transport() = default;
    // Sends the request. Throws HttpError when no HTTP answer came (any status is an answer).
    virtual QCoro::Task<RawResponse> fetch(RequestOptions options, QByteArray body) = 0;
};

// A user name and password for servers that ask for HTTP authentication (Basic or Digest, as the
// server's challenge says).
struct TransportCredentials
{
    QString user;
    QString password;
};

struct TransportSettings
{
    bool http2 = true;                              // allow HTTP/2 by negotiation
    bool ignoreSslCertificates = false;             // accept every server certificate
    QList<QSslCertificate> extraRootCertificates;   // trusted besides the system's roots
    QNetworkProxy proxy = QNetworkProxy(QNetworkProxy::NoProxy);
    bool useApplicationProxy = false;   // follow the process-wide proxy rule instead
    int connectTimeoutMs = 15000;
    // How long and how large an answer may be (see httprules::AnswerGuard): by default a minute
    // without data, two minutes for the whole answer and kMaxBufferedAnswerBytes; every answer of a
    // transport is read into memory.
    httprules::AnswerLimits answerLimits{std::chrono::seconds(60), std::chrono::seconds(120),
                                         httprules::kMaxBufferedAnswerBytes};
    // Where the answer limits take their timers (none: the system's).
    TimerSource *timers = nullptr;
    // Answers the server's authentication challenge, once per request: a second challenge of the
    // same request (wrong credentials) is left unanswered and ends in the server's 401. None: no
    // challenge is answered.
    std::optional<TransportCredentials> credentials;
};

// QNetworkAccessManager-based transport. The manager is created on the calling (UI) thread.
class NetworkTransport : public Transport
{
public:
    explicit NetworkTransport(TransportSettings settings);
    ~NetworkTransport() override;

    QCoro::Task<RawResponse> fetch(RequestOptions options, QByteArray body) override;
    const TransportSettings &settings() const { return _settings; }

private:
    QNetworkAccessManager *_makeManager() const;
    void _retireManager();

    // Managers replaced after an answer was given up for its time, kept at most this many.
    static constexpr size_t kRetiredManagers = 4;

    TransportSettings _settings;
    QNetworkAccessManager *_nam = nullptr;
    std::vector<QNetworkAccessManager *> _retired;
};

// Maps a failed reply without an answer to the error record; `timedOut` marks our own connect
// time-out. Exposed for tests of the mapping.
HttpError transportError(const RequestOptions &options, int networkError, const QString &errorString, bool timedOut);
