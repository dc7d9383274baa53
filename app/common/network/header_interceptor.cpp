/*
 * Adds the client's identification to a request on its way out, taking the server record from the
 * request's extras and the identity and language from network_context. A request that carries the
 * ignore flag passes through untouched. A missing server is allowed and only means that both forms
 * are built without a token.
 */
#include "common/network/header_interceptor.h"

#include "common/network/emby_server_access.h"
#include "common/network/extra_keys.h"
#include "common/network/network_context.h"
#include "common/network/server_dialect.h"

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

// Both forms are built by the dialect helper; every request carries both, so that either server
// reads its own.
QueryParameters HeaderInterceptor::getQueryParameters(const std::optional<EmbyServer> &server)
{
    const std::optional<QString> token = server ? std::optional<QString>(server_access::accessToken(*server)) : std::nullopt;
    return server_dialect::embyIdentification(network_context::identity(), getLanguage(), token);
}

QString HeaderInterceptor::getJellyfinAuthorization(const std::optional<EmbyServer> &server)
{
    const std::optional<QString> token = server ? std::optional<QString>(server_access::accessToken(*server)) : std::nullopt;
    return server_dialect::jellyfinAuthorization(network_context::identity(), token);
}

QCoro::Task<RequestStep> HeaderInterceptor::onRequest(RequestOptions options)
{
    if (options.extra.get<bool>(extra_keys::ignoreHeaderInterceptor).value_or(false))
        co_return RequestStep::next(std::move(options));
    // An absent record and one of the wrong type both come back from get as nullopt. Telling them
    // apart here keeps a wrongly filled extra from going out as a request without a token.
    if (options.extra.holdsOther<EmbyServer>(extra_keys::embyServer)) {
        HttpError error(HttpErrorType::unknown, options, std::nullopt,
                        QStringLiteral("_embyServer does not hold a server record"));
        co_return RequestStep::reject(std::move(error), true);
    }
    const std::optional<EmbyServer> server = options.extra.get<EmbyServer>(extra_keys::embyServer);
    // Setting replaces a parameter of the same key, so a re-sent request that passes this step
    // again carries each of them once, with the current token.
    for (const QueryParameter &p : getQueryParameters(server))
        setQueryParameter(options.queryParameters, p.key, p.value);
    options.headers.set(QStringLiteral("Authorization"), getJellyfinAuthorization(server));
    co_return RequestStep::next(std::move(options));
}
