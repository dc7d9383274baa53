#pragma once
// What the HTTP stack needs from the rest of the application, as small replaceable providers:
// the client identification, the current settings, the interface language and the folders.
// Start-up fills them from the application context and the settings holder; until then the
// defaults below apply (tests set them directly).

#include <QString>

#include <functional>
#include <optional>

struct ClientIdentity
{
    QString deviceName;   // the computer's name
    QString deviceId;
    QString version;    // the application version
    QString buildLab;   // the operating system's build text, for the user agent
};

// The settings the HTTP stack reads. Stale periods are whole days (365,000 for "never").
struct NetworkSettings
{
    bool enableResponseCache = true;
    bool ignoreSSLCertificates = false;
    int responseCacheStaleDays = 30;
    int imageCacheStaleDays = 30;
};

namespace network_context {

ClientIdentity identity();
void setIdentity(const ClientIdentity &identity);

NetworkSettings settings();
void setSettingsProvider(std::function<NetworkSettings()> provider);

// The `locale` text of the current message table ("en", "hans", "hant"); none while the
// interface has not loaded its language yet.
std::optional<QString> localeMessage();
void setLocaleProvider(std::function<std::optional<QString>()> provider);

// The application-support folder under which `cache/` lives.
QString applicationSupportDir();
void setApplicationSupportDir(const QString &dir);

// Text of the login-expired message in the current language.
QString loginExpiredText();
void setLoginExpiredTextProvider(std::function<QString()> provider);

}   // namespace network_context
