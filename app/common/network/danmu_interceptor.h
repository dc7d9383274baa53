#pragma once
// Signs every request to the danmaku comment service:
// X-Signature = Base64(SHA-256(app id + timestamp + path + secret)).
//
// The app id and secret are issued to the application by the service and are never committed:
// they come from the environment (ZELVO_DANDANPLAY_APP_ID, ZELVO_DANDANPLAY_APP_SECRET), else from the
// build's settings of the same names, or are set by the application. Without them the danmaku client is off and every request fails saying so.

#include <functional>

#include "common/network/interceptor.h"

class DanmuInterceptor : public Interceptor
{
public:
    DanmuInterceptor();
    QCoro::Task<RequestStep> onRequest(RequestOptions options) override;

    void setCredentials(const QString &appId, const QString &appSecret);
    bool hasCredentials() const { return !_appId.isEmpty() && !_appSecret.isEmpty(); }
    // Seconds since the epoch; replaceable for tests.
    void setClock(std::function<qint64()> clock) { _clock = std::move(clock); }

    static QString signature(const QString &appId, qint64 timestamp, const QString &path, const QString &appSecret);

private:
    QString _appId;
    QString _appSecret;
    std::function<qint64()> _clock;
};
