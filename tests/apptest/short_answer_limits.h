#pragma once
// Short answer limits for the API clients while alive: a second without data, three seconds for
// the whole answer and 1 MiB (or the limits given), the media-server transport rebuilt under them
// (and again after, as the program builds it).

#include <optional>

#include "common/network/http_util.h"

class ShortAnswerLimits
{
public:
    ShortAnswerLimits()
        : ShortAnswerLimits(httprules::AnswerLimits{std::chrono::seconds(1), std::chrono::seconds(3), 1024 * 1024}) {}
    explicit ShortAnswerLimits(const httprules::AnswerLimits &limits) { apply(limits); }
    ~ShortAnswerLimits() { apply(std::nullopt); }
    ShortAnswerLimits(const ShortAnswerLimits &) = delete;
    ShortAnswerLimits &operator=(const ShortAnswerLimits &) = delete;

private:
    static void apply(std::optional<httprules::AnswerLimits> limits)
    {
        HttpUtil::setAnswerLimits(limits);
        HttpUtil::instance().getClient(ClientType::emby).setTransport(HttpUtil::createHttp2ClientAdapter(std::nullopt, HttpUtil::kMediaServerIdleTimeoutMs));
    }
};
