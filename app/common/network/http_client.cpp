/*
 * Runs a request through an ordered chain of steps and one transport. compose fills in base
 * values; fetch then takes the options through the request steps, sends them unless a step has
 * already answered or refused, and hands the outcome to the response steps or the error steps. Two
 * locals, the response and the error, carry that outcome and decide which stage runs next. A stage
 * visits the steps in the order they were added and stops at the first result other than next; an
 * error still standing at the end is thrown.
 */
#include "common/network/http_client.h"

// The base versions of the three phases pass their value on unchanged, so a step overrides just
// the phases it needs and the chain continues through the others.
QCoro::Task<RequestStep> Interceptor::onRequest(RequestOptions options)
{
    co_return RequestStep::next(std::move(options));
}

QCoro::Task<ResponseStep> Interceptor::onResponse(HttpResponse response)
{
    co_return ResponseStep::next(std::move(response));
}

QCoro::Task<ErrorStep> Interceptor::onError(HttpError error)
{
    co_return ErrorStep::next(std::move(error));
}

HttpClient::HttpClient(BaseOptions base, std::shared_ptr<ResponseTransformer> transformer,
                       std::shared_ptr<Transport> transport)
    : _base(std::move(base)), _transformer(std::move(transformer)), _transport(std::move(transport))
{
}

RequestOptions HttpClient::compose(RequestOptions options) const
{
    // Names compare without regard to case, so a request's own "User-Agent" keeps the base
    // "user-agent" out.
    for (const auto &[name, values] : _base.headers.entries()) {
        if (!options.headers.contains(name))
            options.headers.set(name, values);
    }
    // RequestOptions starts at 15000, so the base value is taken only when the caller set zero or
    // less.
    if (options.connectTimeoutMs <= 0)
        options.connectTimeoutMs = _base.connectTimeoutMs;
    return options;
}

QCoro::Task<HttpResponse> HttpClient::fetch(RequestOptions options)
{
    // Keep the chain and the transport alive for the whole request: the transport may be replaced
    // (proxy change) while this request runs, and it then finishes on the one it started with.
    auto steps = _interceptors;
    auto transformer = _transformer;

    std::optional<HttpResponse> response;
    std::optional<HttpError> error;
    // Only a request step that rejects can turn this off. Errors from the transport or from a
    // response step leave it true and go through the error steps.
    bool runErrorSteps = true;
    bool runResponseSteps = true;

    // Request operations.
    for (const auto &step : steps) {
        // The options are moved into the step and come back only with next. After a resolve or
        // reject they must not be read again, which holds because the sending block is then
        // skipped.
        auto requestStep = step->onRequest(std::move(options));
        RequestStep r = co_await std::move(requestStep);
        if (r.kind == RequestStep::Kind::next) {
            options = std::move(r.options);
            continue;
        }
        if (r.kind == RequestStep::Kind::resolve) {
            response = std::move(r.response);
            runResponseSteps = false;   // answered by a step: the response steps do not see it
        } else {
            error = std::move(r.error);
            runErrorSteps = r.callErrorSteps;
        }
        break;
    }

    if (!response && !error) {
        auto transport = _transport;
        try {
            // The content-type step: a JSON body is sent as JSON.
            if (std::holds_alternative<Json>(options.data) && !options.headers.contains(QStringLiteral("content-type")))
                options.headers.set(QStringLiteral("content-type"),
                                    options.contentType.isEmpty() ? QStringLiteral("application/json")
                                                                  : options.contentType);
            else if (!options.contentType.isEmpty() && !options.headers.contains(QStringLiteral("content-type")))
                options.headers.set(QStringLiteral("content-type"), options.contentType);
            const QByteArray body = transformer->transformRequest(options);
            auto sending = transport->fetch(options, body);
            RawResponse raw = co_await std::move(sending);
            auto transforming = transformer->transformResponse(options, std::move(raw));
            HttpResponse r = co_await std::move(transforming);
            if (!r.requestOptions.isStatusGood(r.statusCode.value_or(0))) {
                // Read before the error is built, since r is moved into it by the same call. A
                // response without a status counts as 0, which the default range refuses.
                const int status = r.statusCode.value_or(0);
                error = HttpError(HttpErrorType::badResponse, options, std::move(r), std::monostate{},
                                  QStringLiteral("This exception was thrown because the response has a status code of %1 "
                                                 "and RequestOptions.validateStatus was configured to throw for this "
                                                 "status code.")
                                      .arg(status));
            } else {
                response = std::move(r);
            }
        } catch (const HttpError &e) {
            // Copied into the local so that the error steps can be awaited after the handler has
            // ended. Exceptions thrown by the steps themselves are outside this try block and
            // leave fetch directly.
            error = e;
        } catch (const std::exception &e) {
            error = HttpError(HttpErrorType::unknown, options, std::nullopt, QString::fromUtf8(e.what()));
        }
    }

    // Response operations.
    if (response && runResponseSteps) {
        for (const auto &step : steps) {
            auto responseStep = step->onResponse(std::move(*response));
            ResponseStep r = co_await std::move(responseStep);
            if (r.kind == ResponseStep::Kind::next) {
                response = std::move(r.response);
                continue;
            }
            if (r.kind == ResponseStep::Kind::resolve) {
                response = std::move(r.response);
            } else {
                // Dropping the response and setting the error sends the request on to the error
                // steps, although the transport had succeeded.
                response.reset();
                error = std::move(r.error);
            }
            break;
        }
    }

    // Error operations.
    if (error && runErrorSteps) {
        for (const auto &step : steps) {
            auto errorStep = step->onError(std::move(*error));
            ErrorStep r = co_await std::move(errorStep);
            if (r.kind == ErrorStep::Kind::next) {
                error = std::move(r.error);
                continue;
            }
            if (r.kind == ErrorStep::Kind::resolve) {
                // The failure becomes an ordinary answer. The response stage is already over, so
                // the response steps do not see this one.
                error.reset();
                response = std::move(r.response);
            } else {
                error = std::move(r.error);
            }
            break;
        }
    }

    if (error)
        throw *error;
    co_return std::move(*response);
}
