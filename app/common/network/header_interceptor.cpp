#include "common/network/header_interceptor.h"

#include "common/network/emby_server_access.h"
#include "common/network/extra_keys.h"
#include "common/network/network_context.h"

namespace {
const QString kClientName = QStringLiteral("Zelvo Windows");

QString identificationFields(const ClientIdentity &id)
{
    return QStringLiteral("Client=\"") + kClientName + QStringLiteral("\", Device=\"") + id.deviceName
        + QStringLiteral("\", DeviceId=\"") + id.deviceId + QStringLiteral("\", Version=\"") + id.version
        + QStringLiteral("\"");
}
} // namespace

QString HeaderInterceptor::getLanguage()
{
    const std::optional<QString> locale = network_context::localeMessage();
    if (!locale)
        return QStringLiteral("en-us");
    if (*locale == QLatin1String("hans"))
        return QStringLiteral("zh-cn");
    if (*locale == QLatin1String("hant"))
        return QStringLiteral("zh-tw");
    return QStringLiteral("en-us");
}

QueryParameters HeaderInterceptor::getQueryParameters(const std::optional<EmbyServer> &server)
{
    const ClientIdentity id = network_context::identity();
    QueryParameters params{
        {QStringLiteral("X-Emby-Authorization"), QStringLiteral("Emby ") + identificationFields(id)},
        {QStringLiteral("X-Emby-Client"), kClientName},
        {QStringLiteral("X-Emby-Device-Name"), id.deviceName},
        {QStringLiteral("X-Emby-Device-Id"), id.deviceId},
        {QStringLiteral("X-Emby-Client-Version"), id.version},
        {QStringLiteral("X-Emby-Language"), getLanguage()},
    };
    if (server)
        params.append({QStringLiteral("X-Emby-Token"), server_access::accessToken(*server)});
    return params;
}

QString HeaderInterceptor::getJellyfinAuthorization(const std::optional<EmbyServer> &server)
{
    QString text = QStringLiteral("MediaBrowser ") + identificationFields(network_context::identity());
    if (server)
        text += QStringLiteral(", Token=\"") + server_access::accessToken(*server) + QStringLiteral("\"");
    return text;
}

QCoro::Task<RequestStep> HeaderInterceptor::onRequest(RequestOptions options)
{
    if (options.extra.get<bool>(extra_keys::ignoreHeaderInterceptor).value_or(false))
        co_return RequestStep::next(std::move(options));
    if (options.extra.holdsOther<EmbyServer>(extra_keys::embyServer)) {
        HttpError error(HttpErrorType::unknown, options, std::nullopt,
                        QStringLiteral("_embyServer does not hold a server record"));
        co_return RequestStep::reject(std::move(error), true);
    }
    const std::optional<EmbyServer> server = options.extra.get<EmbyServer>(extra_keys::embyServer);
    for (const QueryParameter &p : getQueryParameters(server))
        setQueryParameter(options.queryParameters, p.key, p.value);
    options.headers.set(QStringLiteral("Authorization"), getJellyfinAuthorization(server));
    co_return RequestStep::next(std::move(options));
}
