#pragma once
// Answers GET requests of the media-server client from the response cache, or stores their
// answers, as the request's cache mode says.

#include "common/network/interceptor.h"

class CacheInterceptor : public Interceptor
{
public:
    QCoro::Task<RequestStep> onRequest(RequestOptions options) override;
    QCoro::Task<ResponseStep> onResponse(HttpResponse response) override;

    // Version-5 UUID (URL namespace) of the full address as it is sent, lower-case with hyphens.
    static QString getKey(const RequestOptions &options);
};
