/*
 * Puts the app id, a timestamp and a signature over them and the path on each request, or rejects
 * the request when the id or secret is empty. The environment is read once, at construction;
 * setCredentials replaces both values for the requests that follow.
 */
#include "common/network/danmu_interceptor.h"

#include <QCryptographicHash>
#include <QDateTime>

#include "common/network/http_util.h"
#include "failuretexts/texts.h"
#include "common/network/network_context.h"

#ifndef ZELVO_DANDANPLAY_APP_ID
#define ZELVO_DANDANPLAY_APP_ID ""
#endif
#ifndef ZELVO_DANDANPLAY_APP_SECRET
#define ZELVO_DANDANPLAY_APP_SECRET ""
#endif

DanmuInterceptor::DanmuInterceptor()
{
    // The same settings as the player's: the environment wins over the build's values.
    _appId = qEnvironmentVariable("ZELVO_DANDANPLAY_APP_ID", QStringLiteral(ZELVO_DANDANPLAY_APP_ID));
    _appSecret = qEnvironmentVariable("ZELVO_DANDANPLAY_APP_SECRET", QStringLiteral(ZELVO_DANDANPLAY_APP_SECRET));
    _clock = [] { return QDateTime::currentSecsSinceEpoch(); };
}

void DanmuInterceptor::setCredentials(const QString &appId, const QString &appSecret)
{
    _appId = appId;
    _appSecret = appSecret;
}

// The parts are joined without separators, so their order matters. Base64 is taken of the 32 raw
// digest bytes, not of their hex text, which gives 44 characters.
QString DanmuInterceptor::signature(const QString &appId, qint64 timestamp, const QString &path, const QString &appSecret)
{
    const QByteArray text = (appId + QString::number(timestamp) + path + appSecret).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toBase64());
}

QCoro::Task<RequestStep> DanmuInterceptor::onRequest(RequestOptions options)
{
    if (!hasCredentials()) {
        HttpError error(HttpErrorType::unknown, options, std::nullopt,
                        failuretexts::danmakuServiceOff(), failuretexts::danmakuServiceOff());
        co_return RequestStep::reject(std::move(error), true);
    }
    // Read once, because the header and the signature must carry the same second.
    const qint64 timestamp = _clock();
    // The signed path is the percent-encoded one and leaves out the query: for /a/b?c=1 only /a/b
    // is signed.
    const QString path = options.uri().path(QUrl::FullyEncoded);
    options.headers.set(QStringLiteral("X-Timestamp"), QString::number(timestamp));
    options.headers.set(QStringLiteral("X-Appid"), _appId);
    options.headers.set(QStringLiteral("X-Signature"), signature(_appId, timestamp, path, _appSecret));
    options.headers.set(QStringLiteral("User-Agent"), QStringLiteral("Zelvo/android ") + network_context::identity().version);
    co_return RequestStep::next(std::move(options));
}
