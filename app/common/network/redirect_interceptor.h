#pragma once
// Follows redirects by the rules both programs share (httprules/redirects.h): 307 and 308 only (Qt's
// own redirect following is off, so 301/302 reach the caller), at most 10 hops for one initial
// request, and nothing of the server's credentials to another origin.

#include "common/network/interceptor.h"
#include "httprules/redirects.h"

class RedirectInterceptor : public Interceptor
{
public:
    explicit RedirectInterceptor(ClientType clientType)
        : _clientType(clientType) {}
    QCoro::Task<ErrorStep> onError(HttpError error) override;

    static constexpr int maxRedirects = httprules::kMaxRedirects;

private:
    ClientType _clientType;
};
