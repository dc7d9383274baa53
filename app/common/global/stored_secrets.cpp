#include "common/global/stored_secrets.h"

#include "common/db/app_database.h"
#include "common/global/app_config_cubit.h"
#include "common/global/storage_util.h"
#include "common/state/trakt_cubit.h"
#include "models/local/data_protection.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>

Q_LOGGING_CATEGORY(lcStoredSecrets, "zelvo.secrets", QtInfoMsg)

namespace stored_secrets {

namespace {

QCoro::Task<> bringServers()
{
    AppDatabase::init();
    QCoro::Task<int> bringing = AppDatabase::instance()->bringSecretsUnderTheKey();
    const int changed = co_await bringing;
    if (changed > 0)
        qCInfo(lcStoredSecrets) << changed << "stored server logins brought under the data protection key";
}

// Whether the WebDAV password as it lies in the stored settings text is under the key now: opens,
// is empty or is the mark.
QCoro::Task<bool> storedWebDavPasswordIsUnderTheKey()
{
    QCoro::Task<std::optional<QString>> reading = StorageUtil::getString(QString::fromLatin1(AppConfigCubit::appConfigKey));
    const std::optional<QString> text = co_await reading;
    if (!text)
        co_return true;
    // Settings that do not read are kept aside by their holder, and nothing of them is sent: they
    // count as under the key.
    QString stored;
    try {
        const Json settings = json::parse(text->toUtf8());
        const Json &webDav = settings.at("backupWebDAV");
        if (webDav.at("password").is_string())
            stored = QString::fromStdString(webDav.at("password").get<std::string>());
    } catch (const std::exception &) {
    }
    const UnprotectResult::Status status = DataProtection::unprotect(stored).status;
    co_return status == UnprotectResult::Status::Plain || status == UnprotectResult::Status::AskAgain;
}

QCoro::Task<> bringSettings()
{
    QCoro::Task<bool> checking = storedWebDavPasswordIsUnderTheKey();
    if (co_await checking)
        co_return;
    // Stored again: a password held open is protected under the key, a kept one that does not open
    // becomes the mark.
    if (AppConfigCubit *settings = AppConfigCubit::instance()) {
        AppConfigUpdate changes;
        changes.backupWebDAV = settings->state().backupWebDAV.underTheKey();
        QCoro::Task<bool> storing = settings->update(std::move(changes));
        co_await storing;
        co_return;
    }
    QCoro::Task<AppConfig> reading = AppConfigCubit::getAppConfig();
    const AppConfig stored = co_await reading;
    QCoro::Task<bool> storing =
        AppConfigCubit::putAppConfig(stored.copyWith({.backupWebDAV = stored.backupWebDAV.underTheKey()}));
    co_await storing;
}

}   // namespace

void install()
{
    DataProtection::setKeyTakenListener([] {
        // protect() may run on the database's worker: the stores are reached from the UI thread.
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app, [] { bringUnderTheKey(); }, Qt::QueuedConnection);
    });
}

QCoro::Task<> bringUnderTheKey()
{
    // Each part on its own: a failing store does not keep the others under the old key.
    try {
        QCoro::Task<> servers = bringServers();
        co_await servers;
    } catch (const std::exception &e) {
        qCWarning(lcStoredSecrets) << "the stored server logins were not brought under the key:" << e.what();
    }
    try {
        QCoro::Task<> settings = bringSettings();
        co_await settings;
    } catch (const std::exception &e) {
        qCWarning(lcStoredSecrets) << "the WebDAV password was not brought under the key:" << e.what();
    }
    try {
        QCoro::Task<> trakt = TraktCubit::bringLoginUnderTheKey();
        co_await trakt;
    } catch (const std::exception &e) {
        qCWarning(lcStoredSecrets) << "the Trakt login was not brought under the key:" << e.what();
    }
}

}   // namespace stored_secrets
