#include "common/network/redirect_interceptor.h"

#include "common/network/extra_keys.h"
#include "common/network/http_util.h"

bool isCrossOrigin(const QUrl &from, const QUrl &to)
{
    const auto port = [](const QUrl &u) {
        return u.port(u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    return from.scheme().compare(to.scheme(), Qt::CaseInsensitive) != 0
        || from.host().compare(to.host(), Qt::CaseInsensitive) != 0 || port(from) != port(to);
}

QCoro::Task<ErrorStep> RedirectInterceptor::onError(HttpError error)
{
    const auto &response = error.response();
    if (!response || !response->statusCode || (*response->statusCode != 307 && *response->statusCode != 308)
        || !response->headers.contains(QStringLiteral("location"))) {
        co_return ErrorStep::next(std::move(error));
    }
    const RequestOptions &failed = error.requestOptions();
    const int count = failed.extra.get<int>(extra_keys::redirectCount).value_or(0);
    if (count > maxRedirects - 1) {
        co_return ErrorStep::next(HttpError(HttpErrorType::badResponse, failed, std::nullopt,
                                            QStringLiteral("Too many redirect"), QStringLiteral("Too many redirect")));
    }

    const QUrl from = failed.uri();
    const QUrl to = from.resolved(QUrl(response->headers.value(QStringLiteral("location")), QUrl::TolerantMode));
    RequestOptions next;
    next.extra.set<int>(extra_keys::redirectCount, count + 1);
    QueryParameters query = failed.queryParameters;
    if (isCrossOrigin(from, to)) {
        // Credentials never follow a redirect to another origin.
        for (const char *key : {"X-Emby-Token", "api_key", "ApiKey"})
            removeQueryParameter(query, QString::fromLatin1(key));
        next.extra.set<bool>(extra_keys::crossOriginRedirect, true);
    }
    // (No co_return inside a handler: results leave the try block through locals.)
    std::optional<HttpError> failure;
    try {
        QString address = to.toString(QUrl::FullyEncoded);
        auto following = HttpUtil::instance().request(std::move(address), failed.method, failed.data, std::move(next),
                                                      _clientType, std::move(query));
        HttpResponse answer = co_await std::move(following);
        co_return ErrorStep::resolve(std::move(answer));
    } catch (const HttpError &e) {
        failure = e;
    } catch (const std::exception &e) {
        failure = HttpError(HttpErrorType::unknown, failed, std::nullopt, QString::fromUtf8(e.what()));
    }
    co_return ErrorStep::next(std::move(*failure));
}
