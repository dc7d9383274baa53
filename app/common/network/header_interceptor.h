#pragma once
// Identifies the client to Emby and Jellyfin servers: the X-Emby-* query parameters and the
// MediaBrowser Authorization header, with the server's access token when a server is given.

#include <optional>

#include "common/network/interceptor.h"
#include "models/local/emby_server.h"

class HeaderInterceptor : public Interceptor
{
public:
    QCoro::Task<RequestStep> onRequest(RequestOptions options) override;

    static QueryParameters getQueryParameters(const std::optional<EmbyServer> &server = std::nullopt);
    static QString getJellyfinAuthorization(const std::optional<EmbyServer> &server = std::nullopt);
    // "en-us", "zh-cn" or "zh-tw" from the interface language; "en-us" before it is known.
    static QString getLanguage();
};
