#include "common/network/redirect_interceptor.h"

#include "common/network/extra_keys.h"
#include "failuretexts/texts.h"
#include "common/network/http_util.h"

namespace {

QByteArray bodyBytes(const RequestBody &body)
{
    if (const Json *j = std::get_if<Json>(&body))
        return json::dump(*j);
    if (const QByteArray *bytes = std::get_if<QByteArray>(&body))
        return *bytes;
    if (const QString *text = std::get_if<QString>(&body))
        return text->toUtf8();
    return {};
}

}   // namespace

QCoro::Task<ErrorStep> RedirectInterceptor::onError(HttpError error)
{
    const auto &response = error.response();
    if (!response || !response->statusCode || !httprules::isFollowedRedirect(*response->statusCode)
        || !response->headers.contains(QStringLiteral("location"))) {
        co_return ErrorStep::next(std::move(error));
    }
    const RequestOptions &failed = error.requestOptions();
    const int count = failed.extra.get<int>(extra_keys::redirectCount).value_or(0);
    if (count > maxRedirects - 1) {
        co_return ErrorStep::next(HttpError(HttpErrorType::badResponse, failed, std::nullopt,
                                            failuretexts::tooManyRedirects(), failuretexts::tooManyRedirects()));
    }

    const QUrl from = failed.uri();
    QUrl to = httprules::redirectTarget(from, response->headers.value(QStringLiteral("location")));
    if (!httprules::isWebAddress(to))
        co_return ErrorStep::next(std::move(error));
    RequestOptions next;
    next.extra.set<int>(extra_keys::redirectCount, count + 1);
    QueryParameters query = failed.queryParameters;
    if (httprules::isCrossOrigin(from, to)) {
        // A login, a change of password or a token exchange is never sent to another origin: the
        // caller learns where the server says it moved. No answer goes with the error, so that
        // what the user reads is that, not the redirect's own body or status.
        if (httprules::bodyCarriesCredentials(bodyBytes(failed.data))) {
            const QString text = httprules::credentialsNotRedirectedText(to);
            co_return ErrorStep::next(HttpError(HttpErrorType::badResponse, failed, std::nullopt, text, text));
        }
        // Credentials never follow a redirect to another origin: the token items stay behind, and
        // the new request carries no server, so its Authorization names no token either.
        QueryParameters kept;
        for (const QueryParameter &p : std::as_const(query)) {
            if (!httprules::isCredentialQueryKey(p.key))
                kept.append(p);
        }
        query = std::move(kept);
        to = httprules::withoutCredentials(to);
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
