#pragma once
// HttpUtil: the one HTTP facade of the application. It owns one client per ClientType (the media
// servers, Trakt, the danmaku service), each with its chain and transport, and keeps the
// media-server transport in step with the system proxy settings.

#include <QList>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QObject>
#include <QSslCertificate>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "common/network/http_client.h"

class RefreshTokenInterceptor;
class FailoverInterceptor;
class DanmuInterceptor;

// The process-wide proxy rule of the platform HTTP/1.1 clients: the system proxy list last seen,
// or the environment-based answer when that list is empty.
class HttpProxy : public QNetworkProxyFactory
{
public:
    explicit HttpProxy(QList<QNetworkProxy> proxies)
        : _proxies(std::move(proxies)) {}
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override;
    const QList<QNetworkProxy> &proxies() const { return _proxies; }

private:
    QList<QNetworkProxy> _proxies;
};

// Signature of a proxy list: "PROXY [user:password@]host:port" per HTTP proxy, "SOCKS5 ..." per
// SOCKS proxy, "DIRECT" otherwise, joined with "; ". Entries meaning "no proxy" are dropped first.
QString proxySignature(const QList<QNetworkProxy> &proxies);

// A request step for clients outside HttpUtil (the WebDAV client of the backup): keeps the
// process-wide proxy rule of the HTTP/1.1 clients in step with the system proxy of each address.
// Never fails a request.
class ProxyInterceptor : public Interceptor
{
public:
    QCoro::Task<RequestStep> onRequest(RequestOptions options) override;

private:
    std::optional<QString> _signature;
};

class HttpUtil : public QObject
{
    Q_OBJECT
public:
    // Created on first use, parented to the application object so that its network managers go
    // before the application does.
    static HttpUtil &instance();
    ~HttpUtil() override;

    QCoro::Task<HttpResponse> get(QString url, ClientType clientType = ClientType::emby,
                                  std::optional<RequestOptions> options = std::nullopt,
                                  QueryParameters queryParameters = {});
    QCoro::Task<HttpResponse> post(QString url, RequestBody data, ClientType clientType = ClientType::emby,
                                   std::optional<RequestOptions> options = std::nullopt,
                                   QueryParameters queryParameters = {});
    QCoro::Task<HttpResponse> request(QString url, QString method, RequestBody data,
                                      std::optional<RequestOptions> options, ClientType clientType = ClientType::emby,
                                      QueryParameters queryParameters = {});
    // Re-sends complete options unchanged (redirect, retry, failover).
    QCoro::Task<HttpResponse> fetch(RequestOptions options, ClientType clientType);

    HttpClient &getClient(ClientType type);

    // "Zelvo Windows/<version> (windows; <build lab>)"
    static QString userAgent();

    // The HTTP proxy address handed to players: "http://[user:password@]host:port" with user and
    // password percent-encoded; none for no proxy, a SOCKS proxy or a failed lookup.
    static std::optional<QString> getProxyUrl(std::optional<QNetworkProxy> proxy = std::nullopt,
                                              std::optional<QUrl> url = std::nullopt);

    // The media-server client's receive time-out: an answer that stops (or never starts) for this
    // long ends the request with an error instead of holding its screen busy.
    static constexpr int kMediaServerIdleTimeoutMs = 15000;

    // The native HTTP/2-capable transport of the API clients and the HTTP/1.1 transport.
    // `idleTimeoutMs`: longest wait for the next data of an answer when shorter than the shared
    // answer limits allow (0: the shared limits alone).
    static std::shared_ptr<Transport> createHttp2ClientAdapter(std::optional<QNetworkProxy> proxy = std::nullopt,
                                                               int idleTimeoutMs = 0);
    // `credentials`: the answer to a server's Basic or Digest challenge (none: never answered).
    static std::shared_ptr<Transport> createHttp1ClientAdapter(std::optional<TransportCredentials> credentials = std::nullopt);

    // Certificate authorities trusted by the native transport besides the system's roots. A build
    // setting: empty unless the file named by ZELVO_EXTRA_ROOT_CA_FILE (PEM) exists, or set here.
    static QList<QSslCertificate> trustedRootCertificates();
    static void setTrustedRootCertificates(QList<QSslCertificate> certificates);

    // How long and how large an answer of the API clients may be (TransportSettings' defaults
    // unless set); takes effect for transports built afterwards. Tests make the limits short.
    static httprules::AnswerLimits answerLimits();
    static void setAnswerLimits(std::optional<httprules::AnswerLimits> limits);

    // The system proxy lookup (QNetworkProxyFactory::systemProxyForQuery by default).
    static QList<QNetworkProxy> lookupSystemProxies(const QUrl &url);
    static void setProxyLookup(std::function<QList<QNetworkProxy>(const QUrl &)> lookup);
    // The lookup as it stands, to run on another thread (Qt's lookup blocks its caller until its
    // own thread has asked the system: off the UI thread where it runs for every picture).
    static std::function<QList<QNetworkProxy>(const QUrl &)> systemProxyLookup();

    RefreshTokenInterceptor &refreshTokenInterceptor() { return *_refreshToken; }
    FailoverInterceptor &failoverInterceptor() { return *_failover; }
    DanmuInterceptor &danmuInterceptor() { return *_danmu; }

    // How often the media-server transport was rebuilt in this run (for diagnostics and tests).
    int transportRebuildCount() const { return _rebuilds; }

private:
    HttpUtil();
    void _handelProxy(const QUrl &url);

    std::unique_ptr<HttpClient> _embyClient;
    std::unique_ptr<HttpClient> _traktClient;
    std::unique_ptr<HttpClient> _danmuClient;
    std::shared_ptr<RefreshTokenInterceptor> _refreshToken;
    std::shared_ptr<FailoverInterceptor> _failover;
    std::shared_ptr<DanmuInterceptor> _danmu;
    std::optional<QString> _proxySignature;   // none until the first request of the run
    int _rebuilds = 0;
};
