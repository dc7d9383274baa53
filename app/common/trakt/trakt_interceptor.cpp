/*
 * Adds the Trakt headers to outgoing requests and recovers from two kinds of failed answer.
 * onRequest stamps each request; a failure arrives in onError, which hands it to a token renewal,
 * to a timed wait, or on to the caller. Both recoveries end in _resend, which sends the request
 * through the same client again, so onRequest picks up whatever login is stored by then. A
 * separate flag in the request's extras ends each recovery after one try, so a request renewed
 * once may still wait out a 429.
 */
#include "common/trakt/trakt_interceptor.h"

#include "common/network/extra_keys.h"
#include "common/network/http_util.h"
#include "common/trakt/trakt_login.h"
#include "common/trakt/trakt_options.h"
#include "common/trakt/trakt_repository.h"

#include <QCoro/QCoroTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcTrakt)

namespace {

// None when the failure came without an answer, such as a lost connection; an empty optional
// equals no number, so the checks for 400, 401 and 429 all fail for it.
std::optional<int> statusOf(const HttpError &error)
{
    const auto &response = error.response();
    if (!response)
        return std::nullopt;
    return response->statusCode;
}

// Gives any other exception the one error type the steps can carry. It has no response, so
// statusOf yields none and it cannot pass for a refused authorisation.
HttpError wrapped(const std::exception &e, const RequestOptions &options)
{
    return HttpError(HttpErrorType::unknown, options, std::nullopt, QString::fromUtf8(e.what()));
}

}   // namespace

void TraktInterceptor::install()
{
    HttpClient &client = HttpUtil::instance().getClient(ClientType::trakt);
    // An earlier step is recognised by its type, so calling this again leaves the client as it is
    // instead of running the recoveries twice.
    for (const auto &step : client.interceptors()) {
        if (std::dynamic_pointer_cast<TraktInterceptor>(step))
            return;
    }
    client.addInterceptor(std::make_shared<TraktInterceptor>());
}

QCoro::Task<RequestStep> TraktInterceptor::onRequest(RequestOptions options)
{
    std::optional<HttpError> failure;
    try {
        const bool crossOrigin = options.extra.get<bool>(extra_keys::crossOriginRedirect).value_or(false);
        const bool ownHeader = options.extra.get<bool>(extra_keys::ignoreHeaderInterceptor).value_or(false);
        const std::shared_ptr<TraktLogin> login = TraktLogin::current();
        const std::optional<TraktConfig> config = login ? login->config() : std::nullopt;
        if (!crossOrigin && !ownHeader && config)
            options.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + config->token.accessToken);
        options.headers.set(QStringLiteral("trakt-api-version"), QString::fromLatin1(trakt::apiVersion));
        // The version above goes to every origin because it is no credential; the key, like the
        // token, stays with the original one.
        if (!crossOrigin)
            options.headers.set(QStringLiteral("trakt-api-key"), TraktOptions::current().clientId);
    } catch (const std::exception &e) {
        failure = wrapped(e, options);
    }
    if (failure)
        co_return RequestStep::reject(std::move(*failure), true);
    co_return RequestStep::next(std::move(options));
}

QCoro::Task<ErrorStep> TraktInterceptor::onError(HttpError error)
{
    const std::optional<int> status = statusOf(error);
    const RequestOptions &options = error.requestOptions();
    // The renewal's own request runs through this step too; without the isTokenRequest check its
    // 401 would start another renewal, and so on.
    if (status == 401 && !options.extra.get<bool>(trakt_extra_keys::ignoreRefreshToken).value_or(false)
        && !TraktRepository::isTokenRequest(options)) {
        const std::shared_ptr<TraktLogin> login = TraktLogin::current();
        // _renewAndResend dereferences the login and its config without checking, so it relies on
        // this test. Without a login the 401 goes on to the caller.
        if (login && login->config()) {
            QCoro::Task<ErrorStep> renewing = _renewAndResend(std::move(error));
            co_return co_await renewing;
        }
    }
    if (status == 429 && !options.extra.get<bool>(trakt_extra_keys::ignoreRetry).value_or(false)) {
        // One to nine digits only: "120" waits 120 seconds, while a date, a fraction, a negative
        // number or a missing header does not match and the 429 is passed on at once.
        static const QRegularExpression wholeNumber(QStringLiteral("^[0-9]{1,9}$"));
        const QString retryAfter = error.response()->headers.value(QStringLiteral("retry-after")).trimmed();
        if (wholeNumber.match(retryAfter).hasMatch()) {
            QCoro::Task<ErrorStep> waiting = _waitAndResend(std::move(error), retryAfter.toLongLong());
            co_return co_await waiting;
        }
    }
    co_return ErrorStep::next(std::move(error));
}

QCoro::Task<ErrorStep> TraktInterceptor::_renewAndResend(HttpError error)
{
    // Held for the whole renewal: the login outlives a holder that goes away meanwhile.
    const std::shared_ptr<TraktLogin> login = TraktLogin::current();
    // A copy, because the stored login may change while the renewal is awaited.
    const TraktConfig config = *login->config();
    std::optional<TraktToken> token;
    // The failure is carried out of the handlers because C++ allows no co_await inside a catch
    // block, and logging out has to be awaited.
    std::optional<HttpError> refused;
    try {
        token = co_await TraktRepository::refreshTraktToken(config.token.refreshToken);
    } catch (const HttpError &e) {
        refused = e;
    } catch (const std::exception &e) {
        refused = wrapped(e, error.requestOptions());
    }
    if (!token) {
        const std::optional<int> status = statusOf(*refused);
        // Only these two answers end the login, and the caller then gets the original 401. Any
        // other failure, such as a lost connection, keeps the login stored and hands the caller
        // the renewal's own error.
        if (status == 401 || status == 400) {
            qCWarning(lcTrakt) << "the Trakt authorisation was refused at a renewal; logged out";
            QCoro::Task<> leaving = login->authorisationRefused();
            co_await leaving;
            co_return ErrorStep::next(std::move(error));
        }
        co_return ErrorStep::next(std::move(*refused));
    }
    // Keep the settings of the login held now (it may have changed meanwhile).
    const std::optional<TraktConfig> now = login->config();
    const TraktConfig renewed = (now ? *now : config).copyWith(*token);
    // Storing has to end before the request is sent again, since onRequest reads the token from
    // the stored login.
    QCoro::Task<> storing = login->storeRenewed(renewed);
    co_await storing;

    RequestOptions options = error.requestOptions();
    options.extra.set<bool>(trakt_extra_keys::ignoreRefreshToken, true);
    // The request step sets the new token; without a login (logged out meanwhile) none is sent.
    options.headers.remove(QStringLiteral("Authorization"));
    QCoro::Task<ErrorStep> sending = _resend(std::move(options));
    co_return co_await sending;
}

QCoro::Task<ErrorStep> TraktInterceptor::_waitAndResend(HttpError error, qint64 seconds)
{
    // A precise timer: a coarse one may fire up to 5 % early, before the service allows it.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(seconds * 1000));
    co_await timer;
    RequestOptions options = error.requestOptions();
    // A second 429 then reaches the caller instead of starting another wait.
    options.extra.set<bool>(trakt_extra_keys::ignoreRetry, true);
    QCoro::Task<ErrorStep> sending = _resend(std::move(options));
    co_return co_await sending;
}

// Turns the outcome into a step: an answer resolves the original request, a failure takes the
// place of the first error. The options are not moved into fetch because the last handler still
// needs them.
QCoro::Task<ErrorStep> TraktInterceptor::_resend(RequestOptions options)
{
    std::optional<HttpError> failure;
    try {
        HttpResponse response = co_await HttpUtil::instance().fetch(options, ClientType::trakt);
        co_return ErrorStep::resolve(std::move(response));
    } catch (const HttpError &e) {
        failure = e;
    } catch (const std::exception &e) {
        failure = wrapped(e, options);
    }
    co_return ErrorStep::next(std::move(*failure));
}
