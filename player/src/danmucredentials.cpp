/*
 * Decides which DandanPlay credentials apply and signs requests with them. current() asks the
 * process-wide override slot first and otherwise fills each field from the environment, then from
 * the build's macros. danmuSignatureHeaders derives timestamp and path once and hands them to
 * danmuSignature, so the timestamp sent is the one that was signed.
 */
#include "danmucredentials.h"

#include "failuretexts/texts.h"

#include <QCryptographicHash>
#include <QUrl>

// Filled in by the build for this one file only (see player/CMakeLists.txt); empty by default.
#ifndef ZELVO_DANDANPLAY_APP_ID
#define ZELVO_DANDANPLAY_APP_ID ""
#endif
#ifndef ZELVO_DANDANPLAY_APP_SECRET
#define ZELVO_DANDANPLAY_APP_SECRET ""
#endif

namespace {

std::optional<DanmuCredentials> &overrideSlot()
{
    static std::optional<DanmuCredentials> slot;
    return slot;
}

}   // namespace

DanmuCredentials DanmuCredentials::current()
{
    if (overrideSlot())
        return *overrideSlot();
    DanmuCredentials c;
    c.appId = qEnvironmentVariable("ZELVO_DANDANPLAY_APP_ID");
    c.appSecret = qEnvironmentVariable("ZELVO_DANDANPLAY_APP_SECRET");
    // Id and secret fall back separately, so one can come from the environment and the other from
    // the build.
    if (c.appId.isEmpty())
        c.appId = QString::fromUtf8(ZELVO_DANDANPLAY_APP_ID);
    if (c.appSecret.isEmpty())
        c.appSecret = QString::fromUtf8(ZELVO_DANDANPLAY_APP_SECRET);
    return c;
}

void DanmuCredentials::setOverride(const std::optional<DanmuCredentials> &credentials)
{
    overrideSlot() = credentials;
}

QString DanmuCredentials::missingText()
{
    return failuretexts::danmakuServiceOff();
}

QString danmuSignature(const QString &appId, const QString &timestamp, const QString &path, const QString &appSecret)
{
    const QByteArray text = (appId + timestamp + path + appSecret).toUtf8();
    // Encodes the raw 32-byte digest, not its hex form, which gives 44 characters.
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toBase64());
}

QVariantMap danmuSignatureHeaders(const DanmuCredentials &credentials, const QString &url, qint64 unixSeconds)
{
    const QString timestamp = QString::number(unixSeconds);
    // An address ending in /api/a%20b?x=1 is signed with the path /api/a b.
    const QString path = QUrl(url).path(QUrl::FullyDecoded);
    return {
        {QStringLiteral("X-Timestamp"), timestamp},
        {QStringLiteral("X-AppId"), credentials.appId},
        {QStringLiteral("X-Signature"), danmuSignature(credentials.appId, timestamp, path, credentials.appSecret)},
    };
}
