#pragma once
// An HTTP client: base options, an ordered chain of steps, a response transformer and a
// replaceable transport. Requests are coroutines that return the answer or throw HttpError.
//
// Coroutine convention of the HTTP stack (GCC 12 mishandles some temporaries in coroutines):
// a task is created into a named local and then awaited (`auto t = f(x); co_await std::move(t);`),
// never with argument temporaries inside the co_await expression; no co_return or co_await in a
// catch handler (results leave the handler through locals); no coroutine lambdas that take
// parameters by value.

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

#include "common/network/interceptor.h"
#include "common/network/transformer.h"
#include "common/network/transport.h"

struct BaseOptions
{
    int connectTimeoutMs = 15000;
    HttpHeaders headers;   // default headers, e.g. user-agent
};

class HttpClient
{
public:
    HttpClient(BaseOptions base, std::shared_ptr<ResponseTransformer> transformer,
               std::shared_ptr<Transport> transport);

    void addInterceptor(std::shared_ptr<Interceptor> step) { _interceptors.push_back(std::move(step)); }
    const std::vector<std::shared_ptr<Interceptor>> &interceptors() const { return _interceptors; }

    std::shared_ptr<Transport> transport() const { return _transport; }
    void setTransport(std::shared_ptr<Transport> transport) { _transport = std::move(transport); }
    const BaseOptions &baseOptions() const { return _base; }

    // Fills unset options from the base options (default headers without overriding the
    // request's own, the connect time-out).
    RequestOptions compose(RequestOptions options) const;

    // Runs the whole chain for options that are already complete (re-sends do this).
    QCoro::Task<HttpResponse> fetch(RequestOptions options);

private:
    BaseOptions _base;
    std::shared_ptr<ResponseTransformer> _transformer;
    std::shared_ptr<Transport> _transport;
    std::vector<std::shared_ptr<Interceptor>> _interceptors;
};
