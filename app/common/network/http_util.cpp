/*
 * Owns the three API clients and sends the requests of the program through them. Each request
 * first checks the system's proxies for its address; when they have changed, the application proxy
 * and the media-server client's transport are replaced before the chosen client runs its steps.
 * Process-wide overrides for root certificates, answer limits and proxy lookup sit in one static
 * record and are read when a transport is built or a lookup is made, so they should be set before
 * the first use of instance().
 */
#include "common/network/http_util.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkProxyQuery>

#include "common/network/cache_interceptor.h"
#include "common/network/danmu_interceptor.h"
#include "common/network/extra_keys.h"
#include "common/network/header_interceptor.h"
#include "common/network/network_context.h"
#include "common/network/recovery_interceptors.h"
#include "common/network/redirect_interceptor.h"
#include "common/network/request_cancel.h"
#include "httprules/addressvalues.h"

namespace {

QList<QSslCertificate> loadBuildRootCertificates()
{
    const QString path = qEnvironmentVariable("ZELVO_EXTRA_ROOT_CA_FILE");
    if (path.isEmpty())
        return {};
    // A file that cannot be opened gives the same empty list as an unset variable, without an
    // error.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QSslCertificate::fromData(file.readAll(), QSsl::Pem);
}

struct Statics
{
    // Unset means not loaded yet, which differs from a loaded list that happens to be empty.
    std::optional<QList<QSslCertificate>> roots;
    std::function<QList<QNetworkProxy>(const QUrl &)> lookup;
    std::optional<httprules::AnswerLimits> answerLimits;
};

Statics &statics()
{
    static Statics s;
    return s;
}

HttpUtil *g_httpUtil = nullptr;

bool isHttpProxy(const QNetworkProxy &p)
{
    return p.type() == QNetworkProxy::HttpProxy || p.type() == QNetworkProxy::HttpCachingProxy;
}

QList<QNetworkProxy> usableProxies(const QList<QNetworkProxy> &proxies)
{
    QList<QNetworkProxy> out;
    for (const QNetworkProxy &p : proxies) {
        // Neither of these types names a host to connect through, so an empty result means that no
        // proxy was found.
        if (p.type() != QNetworkProxy::NoProxy && p.type() != QNetworkProxy::DefaultProxy)
            out.append(p);
    }
    // HTTP proxies first, then the other kinds, each in the order given.
    std::stable_sort(out.begin(), out.end(),
                     [](const QNetworkProxy &a, const QNetworkProxy &b) { return isHttpProxy(a) && !isHttpProxy(b); });
    // The list socks1, http1, socks2, http2 comes out as http1, http2, socks1, socks2. Callers
    // rely on this when they take the first element: it is a SOCKS proxy only if there is no HTTP
    // one.
    return out;
}

}   // namespace

// ---- HttpProxy

QList<QNetworkProxy> HttpProxy::queryProxy(const QNetworkProxyQuery &query)
{
    // With an empty list the system is asked again for each query, directly through Qt and not
    // through a lookup set with setProxyLookup.
    if (!_proxies.isEmpty())
        return _proxies;
    return QNetworkProxyFactory::systemProxyForQuery(query);
}

// Condenses a proxy list into text that can be compared to detect a change. An HTTP proxy p on
// port 8080 and a SOCKS proxy s on port 1080 give "PROXY p:8080; SOCKS5 s:1080", and no usable
// proxy gives an empty string. The text contains the proxy password when there is one, so it must
// not be logged.
QString proxySignature(const QList<QNetworkProxy> &proxies)
{
    QStringList rules;
    for (const QNetworkProxy &p : usableProxies(proxies)) {
        QString credentials;
        if (!p.user().isEmpty() && !p.password().isEmpty())
            credentials = p.user() + QLatin1Char(':') + p.password() + QLatin1Char('@');
        const QString address = credentials + p.hostName() + QLatin1Char(':') + QString::number(p.port());
        if (isHttpProxy(p))
            rules.append(QStringLiteral("PROXY ") + address);
        else if (p.type() == QNetworkProxy::Socks5Proxy)
            rules.append(QStringLiteral("SOCKS5 ") + address);
        else
            rules.append(QStringLiteral("DIRECT"));
    }
    return rules.join(QStringLiteral("; "));
}

// ---- ProxyInterceptor

QCoro::Task<RequestStep> ProxyInterceptor::onRequest(RequestOptions options)
{
    // A proxy lookup that throws must not fail the request; the factory installed earlier then
    // stays in use.
    try {
        const QList<QNetworkProxy> proxies = usableProxies(HttpUtil::lookupSystemProxies(options.uri()));
        const QString signature = proxySignature(proxies);
        if (!_signature || *_signature != signature) {
            _signature = signature;
            // Qt takes ownership of the factory and deletes the one it replaces, so neither may be
            // kept or deleted here.
            QNetworkProxyFactory::setApplicationProxyFactory(new HttpProxy(proxies));
        }
    } catch (...) {
    }
    co_return RequestStep::next(std::move(options));
}

// ---- HttpUtil

HttpUtil &HttpUtil::instance()
{
    // The pointer is set only after the constructor has returned. Code run by the constructor must
    // therefore not call instance(), which would start building another object.
    if (!g_httpUtil)
        g_httpUtil = new HttpUtil;
    return *g_httpUtil;
}

// The application object is the parent and deletes this one at shutdown, so it must exist before
// the first call of instance().
HttpUtil::HttpUtil()
    : QObject(QCoreApplication::instance())
{
    BaseOptions base;
    base.connectTimeoutMs = 15000;
    base.headers.set(QStringLiteral("user-agent"), userAgent());

    // These three steps are kept as members as well as in the chains, so they stay reachable after
    // they have been added.
    _refreshToken = std::make_shared<RefreshTokenInterceptor>();
    _failover = std::make_shared<FailoverInterceptor>();
    _danmu = std::make_shared<DanmuInterceptor>();

    _embyClient = std::make_unique<HttpClient>(base, std::make_shared<ResponseTransformer>(true),
                                               createHttp2ClientAdapter(std::nullopt, kMediaServerIdleTimeoutMs));
    // The order matters, because fetch runs requests, responses and errors through the steps in
    // this same sequence. The cache step sees requests that are already identified, and the
    // failover step receives an error only if the refresh and retry steps before it passed it on.
    _embyClient->addInterceptor(std::make_shared<HeaderInterceptor>());
    _embyClient->addInterceptor(std::make_shared<CacheInterceptor>());
    _embyClient->addInterceptor(std::make_shared<RedirectInterceptor>(ClientType::emby));
    _embyClient->addInterceptor(_refreshToken);
    _embyClient->addInterceptor(std::make_shared<RetryInterceptor>(2, std::chrono::seconds(1)));
    _embyClient->addInterceptor(_failover);

    // The Trakt step is added by the Trakt client after the redirect step.
    _traktClient = std::make_unique<HttpClient>(base, std::make_shared<ResponseTransformer>(false),
                                                createHttp2ClientAdapter());
    _traktClient->addInterceptor(std::make_shared<RedirectInterceptor>(ClientType::trakt));

    _danmuClient = std::make_unique<HttpClient>(base, std::make_shared<ResponseTransformer>(false),
                                                createHttp2ClientAdapter());
    _danmuClient->addInterceptor(std::make_shared<RedirectInterceptor>(ClientType::danmu));
    _danmuClient->addInterceptor(_danmu);
}

HttpUtil::~HttpUtil()
{
    // Clears the pointer so that instance() does not hand out a deleted object.
    if (g_httpUtil == this)
        g_httpUtil = nullptr;
}

HttpClient &HttpUtil::getClient(ClientType type)
{
    switch (type) {
    case ClientType::trakt:
        return *_traktClient;
    case ClientType::danmu:
        return *_danmuClient;
    case ClientType::emby:
        break;
    }
    return *_embyClient;
}

QString HttpUtil::userAgent()
{
    // Built once, at the first call. The identity must be known by then, since later changes do
    // not reach this text.
    static const QString agent = [] {
        const ClientIdentity id = network_context::identity();
        return QStringLiteral("Zelvo Windows/") + id.version + QStringLiteral(" (windows; ") + id.buildLab
            + QStringLiteral(")");
    }();
    return agent;
}

QList<QSslCertificate> HttpUtil::trustedRootCertificates()
{
    // Loaded at the first use and then kept, including an empty result, so a file that appears
    // later is not picked up. Calling setTrustedRootCertificates first means that the file is
    // never read.
    if (!statics().roots)
        statics().roots = loadBuildRootCertificates();
    return *statics().roots;
}

void HttpUtil::setTrustedRootCertificates(QList<QSslCertificate> certificates)
{
    statics().roots = std::move(certificates);
}

httprules::AnswerLimits HttpUtil::answerLimits()
{
    return statics().answerLimits.value_or(TransportSettings{}.answerLimits);
}

void HttpUtil::setAnswerLimits(std::optional<httprules::AnswerLimits> limits)
{
    // nullopt brings back the defaults of TransportSettings. Transports that already exist keep
    // the limits they were built with.
    statics().answerLimits = limits;
}

QList<QNetworkProxy> HttpUtil::lookupSystemProxies(const QUrl &url)
{
    return systemProxyLookup()(url);
}

std::function<QList<QNetworkProxy>(const QUrl &)> HttpUtil::systemProxyLookup()
{
    // An empty function counts as unset, so setProxyLookup with one restores the system lookup.
    if (statics().lookup)
        return statics().lookup;
    return [](const QUrl &url) { return QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url)); };
}

void HttpUtil::setProxyLookup(std::function<QList<QNetworkProxy>(const QUrl &)> lookup)
{
    statics().lookup = std::move(lookup);
}

std::optional<QString> HttpUtil::getProxyUrl(std::optional<QNetworkProxy> proxy, std::optional<QUrl> url)
{
    try {
        // A proxy passed by the caller wins; the address is used for a lookup only when there is
        // none.
        if (!proxy && url) {
            const QList<QNetworkProxy> list = usableProxies(lookupSystemProxies(*url));
            if (!list.isEmpty())
                proxy = list.first();
        }
    } catch (...) {
        return std::nullopt;
    }
    // Players take an HTTP proxy address only; a SOCKS proxy is not one.
    if (!proxy || !isHttpProxy(*proxy) || proxy->hostName().isEmpty() || proxy->port() == 0)
        return std::nullopt;
    QString text = QStringLiteral("http://");
    if (!proxy->user().isEmpty() && !proxy->password().isEmpty()) {
        // Encoding keeps reserved characters in the credentials from being read as separators: a
        // password a@b becomes a%40b, leaving one "@" in front of the host.
        text += httprules::encodedValue(proxy->user()) + QLatin1Char(':') + httprules::encodedValue(proxy->password())
            + QLatin1Char('@');
    }
    return text + proxy->hostName() + QLatin1Char(':') + QString::number(proxy->port());
}

std::shared_ptr<Transport> HttpUtil::createHttp2ClientAdapter(std::optional<QNetworkProxy> proxy, int idleTimeoutMs)
{
    TransportSettings s;
    s.http2 = true;
    s.connectTimeoutMs = 15000;
    // The shorter wait wins: an idle time of 20000 ms against a shared limit of 60 s gives 20 s,
    // while 90000 ms leaves the 60 s. A shared limit of zero or less counts as none, so the idle
    // time then always applies.
    s.answerLimits = answerLimits();
    // A client may wait less for the next data than the shared limit allows.
    if (idleTimeoutMs > 0
        && (s.answerLimits.silence.count() <= 0 || std::chrono::milliseconds(idleTimeoutMs) < s.answerLimits.silence))
        s.answerLimits.silence = std::chrono::milliseconds(idleTimeoutMs);
    // Read once, while the transport is being built. A later change of the setting reaches only
    // transports created after it.
    s.ignoreSslCertificates = network_context::settings().ignoreSSLCertificates;
    s.extraRootCertificates = trustedRootCertificates();
    if (proxy && (isHttpProxy(*proxy) || proxy->type() == QNetworkProxy::Socks5Proxy)) {
        QNetworkProxy p = *proxy;
        // Qt's caching type has no tunnelling capability, which HTTPS through a proxy needs.
        // Changing the type keeps the host, port and credentials.
        if (p.type() == QNetworkProxy::HttpCachingProxy)
            p.setType(QNetworkProxy::HttpProxy);
        s.proxy = p;
    }
    return std::make_shared<NetworkTransport>(s);
}

std::shared_ptr<Transport> HttpUtil::createHttp1ClientAdapter(std::optional<TransportCredentials> credentials)
{
    TransportSettings s;
    s.http2 = false;
    s.connectTimeoutMs = 15000;
    s.ignoreSslCertificates = network_context::settings().ignoreSSLCertificates;
    // No proxy is set on the transport itself; it is told to use the application-wide one, which
    // _handelProxy installs.
    s.useApplicationProxy = true;
    // Starts from the default limits rather than from answerLimits(), so an override set there
    // does not apply here.
    s.answerLimits.silence = std::chrono::seconds(15);
    s.credentials = std::move(credentials);
    return std::make_shared<NetworkTransport>(s);
}

// Brings the proxies up to date for one address and must run before the client's fetch, which
// picks up its transport when it is about to send.
void HttpUtil::_handelProxy(const QUrl &url)
{
    QList<QNetworkProxy> proxies;
    try {
        proxies = usableProxies(lookupSystemProxies(url));
    } catch (...) {
        return;   // the request goes on with the transport it has
    }
    const QString signature = proxySignature(proxies);
    // An unchanged signature keeps the current transport. While no signature is stored the rebuild
    // goes ahead, even when the list is empty.
    if (_proxySignature && *_proxySignature == signature)
        return;
    _proxySignature = signature;
    QNetworkProxyFactory::setApplicationProxyFactory(new HttpProxy(proxies));
    // Only the media-server client gets a new transport here. Requests already being sent hold
    // their own reference to the old one and finish on it.
    _embyClient->setTransport(createHttp2ClientAdapter(
        proxies.isEmpty() ? std::nullopt : std::optional<QNetworkProxy>(proxies.first()), kMediaServerIdleTimeoutMs));
    ++_rebuilds;
}

QCoro::Task<HttpResponse> HttpUtil::get(QString url, ClientType clientType, std::optional<RequestOptions> options,
                                        QueryParameters queryParameters)
{
    return request(std::move(url), QStringLiteral("GET"), std::monostate{}, std::move(options), clientType,
                   std::move(queryParameters));
}

QCoro::Task<HttpResponse> HttpUtil::post(QString url, RequestBody data, ClientType clientType,
                                         std::optional<RequestOptions> options, QueryParameters queryParameters)
{
    return request(std::move(url), QStringLiteral("POST"), std::move(data), std::move(options), clientType,
                   std::move(queryParameters));
}

QCoro::Task<HttpResponse> HttpUtil::request(QString url, QString method, RequestBody data,
                                            std::optional<RequestOptions> options, ClientType clientType,
                                            QueryParameters queryParameters)
{
    RequestOptions o = options ? std::move(*options) : RequestOptions{};
    // The method, address and body arguments overwrite whatever the passed options held, whereas
    // headers, extras and the remaining settings are kept.
    o.method = method;
    o.path = url;
    o.data = std::move(data);
    // Merged by key with the argument winning: id=1 in the options and id=2 in the argument send
    // id=2, in the position of the first.
    for (QueryParameter &p : queryParameters)
        setQueryParameter(o.queryParameters, p.key, p.value);
    // A QCoro task starts running as soon as it is called, so the owner is read here while it is
    // still the caller's. An owner already in the extras is left alone, and the QPointer becomes
    // null if the owner is destroyed before the request ends.
    if (RequestCancel *owner = RequestCancel::current(); owner && !o.extra.contains(extra_keys::requestCancel))
        o.extra.set(extra_keys::requestCancel, QPointer<RequestCancel>(owner));
    // Comes after the merge because the lookup is given the full address, parameters included.
    _handelProxy(o.uri());
    HttpClient &client = getClient(clientType);
    RequestOptions composed = client.compose(std::move(o));
    auto sending = client.fetch(std::move(composed));
    co_return co_await std::move(sending);
}

QCoro::Task<HttpResponse> HttpUtil::fetch(RequestOptions options, ClientType clientType)
{
    // Meant for options that have been through request before: base headers, time-out and owner
    // are not filled in again, but the proxies are checked afresh, as they may have changed since
    // the first attempt.
    _handelProxy(options.uri());
    auto sending = getClient(clientType).fetch(std::move(options));
    co_return co_await std::move(sending);
}
