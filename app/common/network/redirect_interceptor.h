#pragma once
// Follows 307 and 308 answers (Qt's own redirect following is off, so 301/302 reach the caller),
// at most 10 hops for one initial request.

#include "common/network/interceptor.h"

class RedirectInterceptor : public Interceptor
{
public:
    explicit RedirectInterceptor(ClientType clientType) : _clientType(clientType) { }
    QCoro::Task<ErrorStep> onError(HttpError error) override;

    static constexpr int maxRedirects = 10;

private:
    ClientType _clientType;
};

// True when `to` has another scheme, host or port than `from`.
bool isCrossOrigin(const QUrl &from, const QUrl &to);
