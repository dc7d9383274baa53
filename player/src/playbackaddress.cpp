#include "playbackaddress.h"

#include "httpclient.h"
#include "httprules/addressvalues.h"

#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QUrl>

namespace playback {

// ---- stream address ---------------------------------------------------------------------------

namespace {

bool isHttpText(const QString &path)
{
    const QString lower = path.toLower();
    return lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"));
}

}   // namespace

QString buildStreamUrl(const Item &item, const MediaSource &source, const StreamContext &context)
{
    const bool tvChannel = item.Type == QLatin1String("TvChannel");
    const bool directLink = tvChannel ? context.tvChannelDirectLinkPlay : context.strmDirectLinkPlay;
    if (directLink && isHttpText(source.Path))
        return source.Path;
    const ServerApi api(context.server);
    if (!source.DirectStreamUrl.isEmpty())
        return api.serverStreamUrl(source.DirectStreamUrl);
    if (!source.TranscodingUrl.isEmpty() && source.SupportsTranscoding.value_or(false))
        return api.serverStreamUrl(source.TranscodingUrl);
    if (tvChannel)
        return source.Path;
    return api.staticStreamUrl(item.Id, source.Container, source.Id, source.ETag);
}

bool isPlayableStreamUrl(const QString &url)
{
    // Network schemes libmpv opens through its own network stack; live TV channels often give
    // rtsp, rtp or udp addresses as their "Path".
    static const QStringList kNetworkSchemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("rtsp"),
                                             QStringLiteral("rtp"), QStringLiteral("udp")};
    // The scheme must be the very start of the text: nothing before it that libmpv could read
    // as an option or a path.
    const int colon = int(url.indexOf(QLatin1String("://")));
    if (colon <= 0)
        return false;
    const QString scheme = url.left(colon).toLower();
    if (!kNetworkSchemes.contains(scheme))
        return false;
    const QUrl parsed(url);
    return parsed.isValid() && parsed.scheme().toLower() == scheme && !parsed.host().isEmpty();
}

QString maskedUrl(const QString &url)
{
    return HttpClient::redact(url);
}

std::optional<QString> proxyUrl(const QNetworkProxy &proxy)
{
    if (proxy.type() != QNetworkProxy::HttpProxy && proxy.type() != QNetworkProxy::HttpCachingProxy)
        return std::nullopt;
    if (proxy.hostName().isEmpty())
        return std::nullopt;
    const QString port = QString::number(proxy.port());
    if (proxy.user().isEmpty() || proxy.password().isEmpty())
        return QStringLiteral("http://%1:%2").arg(proxy.hostName(), port);
    // Credentials may hold ':', '@' or '/', which would change where the address splits.
    return QStringLiteral("http://%1:%2@%3:%4")
        .arg(httprules::encodedValue(proxy.user()), httprules::encodedValue(proxy.password()), proxy.hostName(), port);
}

std::optional<QString> systemProxyUrl(const QString &url)
{
    const QUrl parsed(url);
    if (!parsed.isValid())
        return std::nullopt;
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(parsed));
    if (proxies.isEmpty())
        return std::nullopt;
    return proxyUrl(proxies.first());
}

}   // namespace playback
