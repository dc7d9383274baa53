#pragma once
// One step of a client's chain. Requests pass the request operations in order, answers the
// response operations in order, failures the error operations in order. Each operation passes
// its value on, settles the request with an answer, or fails it.

#include <QCoro/QCoroTask>

#include "common/network/http_types.h"

struct RequestStep
{
    enum class Kind { next,
                      resolve,
                      reject };
    Kind kind = Kind::next;
    RequestOptions options;
    std::optional<HttpResponse> response;
    std::optional<HttpError> error;
    // For a reject: whether the error operations of the chain still run.
    bool callErrorSteps = false;

    static RequestStep next(RequestOptions o) { return {Kind::next, std::move(o), {}, {}, false}; }
    static RequestStep resolve(HttpResponse r) { return {Kind::resolve, {}, std::move(r), {}, false}; }
    static RequestStep reject(HttpError e, bool callErrorSteps)
    {
        return {Kind::reject, {}, {}, std::move(e), callErrorSteps};
    }
};

struct ResponseStep
{
    enum class Kind { next,
                      resolve,
                      reject };
    Kind kind = Kind::next;
    std::optional<HttpResponse> response;
    std::optional<HttpError> error;

    static ResponseStep next(HttpResponse r) { return {Kind::next, std::move(r), {}}; }
    static ResponseStep resolve(HttpResponse r) { return {Kind::resolve, std::move(r), {}}; }
    static ResponseStep reject(HttpError e) { return {Kind::reject, {}, std::move(e)}; }
};

struct ErrorStep
{
    enum class Kind { next,
                      resolve,
                      reject };
    Kind kind = Kind::next;
    std::optional<HttpError> error;
    std::optional<HttpResponse> response;

    static ErrorStep next(HttpError e) { return {Kind::next, std::move(e), {}}; }
    static ErrorStep resolve(HttpResponse r) { return {Kind::resolve, {}, std::move(r)}; }
    static ErrorStep reject(HttpError e) { return {Kind::reject, std::move(e), {}}; }
};

class Interceptor
{
public:
    virtual ~Interceptor() = default;
    virtual QCoro::Task<RequestStep> onRequest(RequestOptions options);
    virtual QCoro::Task<ResponseStep> onResponse(HttpResponse response);
    virtual QCoro::Task<ErrorStep> onError(HttpError error);
};
