#pragma once
// The Trakt client's own step, after the redirect step:
//  - request: the Bearer token of the stored login (unless the caller set its own), the API
//    version 2 and the API key (the client id). Credentials never follow a redirect to another origin.
//  - error: a 401 renews the token once and re-sends the request with the new one; a refused
//    renewal (400 or 401) logs out and shows the expired-authorisation dialog. A 429 with a whole
//    number of seconds in "retry-after" waits that long and re-sends once.
// The step reads and changes the login through TraktCubit::attached().

#include "common/network/interceptor.h"

class TraktInterceptor : public Interceptor
{
public:
    // Adds the step to the Trakt client once per run.
    static void install();

    QCoro::Task<RequestStep> onRequest(RequestOptions options) override;
    QCoro::Task<ErrorStep> onError(HttpError error) override;

private:
    static QCoro::Task<ErrorStep> _renewAndResend(HttpError error);
    static QCoro::Task<ErrorStep> _waitAndResend(HttpError error, qint64 seconds);
    static QCoro::Task<ErrorStep> _resend(RequestOptions options);
};
