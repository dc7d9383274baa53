/*
 * Reacts to failed media-server requests by starting a login, sending the request again after a
 * pause, or sending it to the server's next address. A repeated request goes through
 * HttpUtil::fetch and so can come back to these same handlers; the attempt count and address index
 * it carries in its extras are what end that recursion. A handler that cannot help passes the
 * error on for the next step. Once an address has answered and been recorded, or no further one is
 * to be tried, the registry marks the server settled and failover leaves its requests alone.
 */
#include "common/network/recovery_interceptors.h"

#include <QCoro/QCoroTimer>

#include "common/network/emby_server_access.h"
#include "common/network/extra_keys.h"
#include "common/network/http_util.h"

namespace {
// Runs a login without anybody waiting for it; every failure is dropped.
QCoro::Task<void> detachedLogin(RefreshTokenInterceptor::ReLogin reLogin, EmbyServer server)
{
    // Covers both the call of reLogin and the wait for its task, since no caller is left to
    // receive an exception. The parameters are taken by value because they must outlive the
    // handler that started the login.
    try {
        auto login = reLogin(std::move(server));
        co_await std::move(login);
    } catch (...) {
    }
}
}   // namespace

// ---- token refresh

QCoro::Task<ErrorStep> RefreshTokenInterceptor::onError(HttpError error)
{
    const RequestOptions &options = error.requestOptions();
    const bool enabled = options.extra.get<bool>(extra_keys::enableRefreshTokenInterceptor).value_or(false);
    const auto &response = error.response();
    const std::optional<EmbyServer> server = options.extra.get<EmbyServer>(extra_keys::embyServer);
    // Without a readable stored password there is nothing to log in with: nothing is sent.
    if (!enabled || !response || response->statusCode != 401 || !server || server->passwordUnreadable())
        co_return ErrorStep::next(std::move(error));
    const std::optional<qint64> id = server_access::id(*server);
    // A server without an id could not be remembered in the set, so no login is started for it.
    if (!id || _serverIds.contains(*id))
        co_return ErrorStep::next(std::move(error));
    // Marked before the login starts, so 401 answers arriving together start only one.
    _serverIds.insert(*id);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // task object, so the error below is not held up by the login. The id is already in the set
    // here, so setReLogin has to come before the first 401.
    if (_reLogin)
        detachedLogin(_reLogin, *server);
    co_return ErrorStep::next(std::move(error));
}

// ---- retry

bool shouldRetry(const HttpError &error, int)
{
    // Null when the failure did not come from the native transport, which then means no retry.
    const NativeClientException *native = error.nativeException();
    return native
        && (native->kind == NativeClientException::Kind::connection
            || native->kind == NativeClientException::Kind::unclassified);
}

// The attempt number travels in the request's extras. With 2 retries, the first failure finds no
// number and sends attempt 1; if that fails, the nested call sends attempt 2; the next failure
// computes 3, which exceeds 2, and is passed on.
QCoro::Task<ErrorStep> RetryInterceptor::onError(HttpError error)
{
    const int attempt = error.requestOptions().extra.get<int>(extra_keys::retryAttempt).value_or(0) + 1;
    if (attempt > _retries || !shouldRetry(error, attempt))
        co_return ErrorStep::next(std::move(error));
    RequestOptions options = error.requestOptions();
    options.extra.set<int>(extra_keys::retryAttempt, attempt);
    // Suspends only this coroutine; the event loop keeps running during the pause.
    co_await QCoro::sleepFor(_delay);
    // (No co_return inside a handler: results leave the try block through locals.)
    std::optional<HttpError> failed;
    try {
        auto resending = HttpUtil::instance().fetch(std::move(options), ClientType::emby);
        HttpResponse response = co_await std::move(resending);
        co_return ErrorStep::resolve(std::move(response));
    } catch (const HttpError &e) {
        failed = e;
    }
    // The caller gets the error of the last resend, not the one that started the retry.
    co_return ErrorStep::next(std::move(*failed));
}

// ---- failover

QCoro::Task<void> FailoverRegistry::updateSelectedServerRouting(EmbyServer server, std::optional<ServerRouting> routing)
{
    // Without a callback this finishes normally, so onResponse still goes on to settle the server.
    if (!_update)
        co_return;
    auto updating = _update(std::move(server), std::move(routing));
    co_await std::move(updating);
}

// The registry is used without a null check, so setRegistry must be given a real object.
FailoverInterceptor::FailoverInterceptor()
    : _registry(std::make_shared<FailoverRegistry>()) {}

bool FailoverInterceptor::_shouldFailover(const HttpError &error)
{
    switch (error.type()) {
    case HttpErrorType::connectionTimeout:
    case HttpErrorType::sendTimeout:
    case HttpErrorType::receiveTimeout:
    case HttpErrorType::connectionError:
    case HttpErrorType::badResponse:
    case HttpErrorType::unknown:
        break;
    case HttpErrorType::cancel:
    case HttpErrorType::badCertificate:
        return false;
    }
    const auto &response = error.response();
    // A 401 means the address was reached and refused the login, so another address is not tried.
    // A bad response with status 502, for example, still moves on.
    return !(response && response->statusCode == 401);
}

// Index -1 stands for the main address, 0 and up for the routes. With two routes, a failure at -1
// resends to route 0, a failure there to route 1, and a failure at 1 finds 2 < 2 false and settles
// the server.
QCoro::Task<ErrorStep> FailoverInterceptor::onError(HttpError error)
{
    const RequestOptions &options = error.requestOptions();
    const std::optional<EmbyServer> server = options.extra.get<EmbyServer>(extra_keys::embyServer);
    const std::optional<int> index = options.extra.get<int>(extra_keys::failoverIndex);
    const std::optional<qint64> id = server ? server_access::id(*server) : std::nullopt;
    if (!server || !id || !index || _registry->isSettled(*id))
        co_return ErrorStep::next(std::move(error));

    auto registry = _registry;
    const QList<ServerRouting> routes = server_access::routings(*server);
    const int a = *index;
    if (a >= -1 && a + 1 < routes.size() && _shouldFailover(error)) {
        const QString tried = a == -1 ? server_access::serverUrl(*server) : server_access::routingUrl(routes[a]);
        // An empty text would be found at position 0 and the new address put in front of the path,
        // so it counts as not found.
        const qsizetype at = tried.isEmpty() ? -1 : options.path.indexOf(tried);
        if (at < 0) {
            // The request does not go to the address we would replace: sending it again unchanged
            // would only ask the same address once more and record an address never tried.
            registry->settle(*id);
            co_return ErrorStep::next(std::move(error));
        }
        RequestOptions copy = options;
        copy.path.replace(at, tried.size(), server_access::routingUrl(routes[a + 1]));
        copy.extra.set<int>(extra_keys::failoverIndex, a + 1);
        std::optional<HttpError> failed;
        try {
            auto resending = HttpUtil::instance().fetch(std::move(copy), ClientType::emby);
            HttpResponse response = co_await std::move(resending);
            co_return ErrorStep::resolve(std::move(response));
        } catch (const HttpError &e) {
            failed = e;
        } catch (const std::exception &e) {
            // Still valid here: options refers into error, which has not been moved on this path;
            // fetch was given the copy.
            failed = HttpError(HttpErrorType::unknown, options, std::nullopt, QString::fromUtf8(e.what()));
        }
        co_return ErrorStep::next(std::move(*failed));
    }
    // Reached when no further address is left or the error is not one for a change of address.
    registry->settle(*id);
    co_return ErrorStep::next(std::move(error));
}

QCoro::Task<ResponseStep> FailoverInterceptor::onResponse(HttpResponse response)
{
    const RequestOptions &options = response.requestOptions;
    const std::optional<EmbyServer> server = options.extra.get<EmbyServer>(extra_keys::embyServer);
    const std::optional<int> index = options.extra.get<int>(extra_keys::failoverIndex);
    const std::optional<qint64> id = server ? server_access::id(*server) : std::nullopt;
    if (!server || !id || !index || _registry->isSettled(*id))
        co_return ResponseStep::next(std::move(response));
    const QList<ServerRouting> routes = server_access::routings(*server);
    const int a = *index;
    if (a < -1 || a >= routes.size())
        co_return ResponseStep::next(std::move(response));
    // Own reference, as setRegistry may replace the member during the wait below, and the registry
    // that records must be the one that settles.
    auto registry = _registry;
    // Arguments are named first: GCC 12 destroys temporaries of a conditional inside co_await twice.
    std::optional<ServerRouting> answered;
    // Stays empty for index -1, which records the main address.
    if (a >= 0)
        answered = routes[a];
    EmbyServer target = *server;
    try {
        auto recording = registry->updateSelectedServerRouting(std::move(target), std::move(answered));
        co_await std::move(recording);
        // Only after the recording has finished; until then, other marked answers of this server
        // may record as well.
        registry->settle(*id);
    } catch (...) {
        // The answer still reaches the caller; the next marked request records again.
    }
    co_return ResponseStep::next(std::move(response));
}
