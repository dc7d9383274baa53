/*
 * Keeps what the application has set for the HTTP stack in one shared object and answers from it.
 * Each getter prefers the set value or provider and otherwise works out a default during the call.
 * Provider results are not kept, so a changed setting shows at the next read.
 */
#include "common/network/network_context.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QSysInfo>

#include "failuretexts/texts.h"
#include "generated/l10n.h"

namespace {
struct Context
{
    std::optional<ClientIdentity> identity;
    std::function<NetworkSettings()> settings;
    std::function<std::optional<QString>()> locale;
    QString supportDir;
    std::function<QString()> loginExpired;
};

Context &context()
{
    // Built on the first call, so a setter run during static initialisation already finds it.
    static Context c;
    return c;
}
}   // namespace

namespace network_context {

ClientIdentity identity()
{
    if (context().identity)
        return *context().identity;
    return ClientIdentity{QSysInfo::machineHostName(), QString(), QCoreApplication::applicationVersion(),
                          QSysInfo::kernelVersion()};
}

void setIdentity(const ClientIdentity &identity)
{
    context().identity = identity;
}

NetworkSettings settings()
{
    // Calling an empty std::function throws, hence the test; setting an empty provider brings the
    // defaults back.
    return context().settings ? context().settings() : NetworkSettings{};
}

void setSettingsProvider(std::function<NetworkSettings()> provider)
{
    context().settings = std::move(provider);
}

std::optional<QString> localeMessage()
{
    // A provider that returns nothing is final: the message table is not asked then.
    if (context().locale)
        return context().locale();
    // The current message table, once the interface has loaded one.
    if (S *s = S::maybeCurrent())
        return s->locale();
    return std::nullopt;
}

void setLocaleProvider(std::function<std::optional<QString>()> provider)
{
    context().locale = std::move(provider);
}

QString applicationSupportDir()
{
    // Empty means not set, so setting an empty folder returns to the platform's location.
    if (!context().supportDir.isEmpty())
        return context().supportDir;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void setApplicationSupportDir(const QString &dir)
{
    context().supportDir = dir;
}

QString loginExpiredText()
{
    if (context().loginExpired)
        return context().loginExpired();
    return failuretexts::loginExpired();
}

void setLoginExpiredTextProvider(std::function<QString()> provider)
{
    context().loginExpired = std::move(provider);
}

}   // namespace network_context
