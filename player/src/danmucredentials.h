#pragma once
// The DandanPlay application id and secret and the request signature built from them.
//
// The id and the secret are never part of the sources: a build supplies them through the CMake
// cache variables ZELVO_DANDANPLAY_APP_ID / ZELVO_DANDANPLAY_APP_SECRET (empty by default), and a
// user can give them in the environment variables of the same names, which win over the build's.
// Without both the danmaku service is off and its calls fail with DanmuCredentials::missingText().
#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <optional>

struct DanmuCredentials
{
    QString appId;       // 10 lowercase letters and digits; sent as "X-AppId"
    QString appSecret;   // 32 letters and digits; never sent, only signed with

    bool isValid() const { return !appId.isEmpty() && !appSecret.isEmpty(); }

    // The credentials in force: the override when one is set, else the environment, else the build.
    static DanmuCredentials current();
    // Replaces the environment and the build's values for this process (nullopt: back to them).
    static void setOverride(const std::optional<DanmuCredentials> &credentials);
    static QString missingText();
};

// Base64 of SHA-256 over app id + timestamp + path + secret (UTF-8, no separators).
QString danmuSignature(const QString &appId, const QString &timestamp, const QString &path, const QString &appSecret);

// "X-AppId", "X-Timestamp" and "X-Signature" for a request to the given address, signed over its
// fully percent-decoded path (a base path included); host, port and query take no part.
QVariantMap danmuSignatureHeaders(const DanmuCredentials &credentials, const QString &url, qint64 unixSeconds);
