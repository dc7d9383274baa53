/*
 * Supplies the settings page with its version, contact and log path texts, and opens files,
 * folders and links with the desktop's own programs. Paths to open pass through `openablePath`,
 * which prefers the packaged location when it exists. The configuration file and log folder are
 * created first if absent, so there is something to open.
 */
#include "settings_page_state.h"

#include "common/app.h"
#include "pages/settings/settings_backup_item_state.h"
#include "common/global/app_config_cubit.h"
#include "utils/msix_util.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef ZELVO_CONTACT_EMAIL
#define ZELVO_CONTACT_EMAIL ""
#endif
#ifndef ZELVO_TELEGRAM_CHANNEL
#define ZELVO_TELEGRAM_CHANNEL ""
#endif
#ifndef ZELVO_TELEGRAM_URL
#define ZELVO_TELEGRAM_URL ""
#endif

SettingsPageState::SettingsPageState(QObject *parent)
    : QObject(parent)
{
    // Set to the plain folder first, so `refreshLogPath` changes it only when a packaged folder is
    // found.
    _logPath = AppConfigCubit::logDir();
    refreshLogPath();
}

QString SettingsPageState::versionText() const
{
    return App::isInitialized() ? QStringLiteral("v") + App::packageInfo().version : QString();
}

QString SettingsPageState::contactEmail() const
{
    return QStringLiteral(ZELVO_CONTACT_EMAIL);
}

QString SettingsPageState::telegramChannel() const
{
    return QStringLiteral(ZELVO_TELEGRAM_CHANNEL);
}

QString SettingsPageState::telegramUrl() const
{
    return QStringLiteral(ZELVO_TELEGRAM_URL);
}

// Windows can redirect the AppData writes of an MSIX-packaged program into a private folder.
// Another program given the plain path would then miss the file, so the redirected path is used if
// something exists there.
QString SettingsPageState::openablePath(const QString &path)
{
    const std::optional<QString> packaged = MsixUtil::getMsixPath(path);
    if (packaged && QFileInfo::exists(*packaged))
        return *packaged;
    return path;
}

bool SettingsPageState::openPath(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(openablePath(path)));
}

bool SettingsPageState::openMpvConf()
{
    const QString folder = AppConfigCubit::configDir();
    if (folder.isEmpty())
        return false;
    const QString path = folder + QStringLiteral("/mpv.conf");
    // Only a missing file is created, since opening with `WriteOnly` would truncate the user's
    // existing configuration. The new file is empty and is closed when `file` leaves its scope,
    // before the path is opened.
    if (!QFileInfo::exists(path)) {
        if (!QDir().mkpath(folder))
            return false;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return openPath(path);
}

bool SettingsPageState::openLogFolder()
{
    const QString folder = AppConfigCubit::logDir();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    return openPath(folder);
}

void SettingsPageState::refreshLogPath()
{
    const QString folder = AppConfigCubit::logDir();
    if (folder.isEmpty())
        return;
    // Done before the packaged path is looked up, because that path is shown only if it is already
    // a directory.
    QDir().mkpath(folder);
    const std::optional<QString> packaged = MsixUtil::getMsixPath(folder);
    const QString shown = packaged && QFileInfo(*packaged).isDir() ? *packaged : folder;
    if (shown != _logPath) {
        _logPath = shown;
        emit logPathChanged();
    }
}

bool SettingsPageState::openContactMail()
{
    if (contactEmail().isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + contactEmail()));
}

bool SettingsPageState::openTelegram()
{
    if (telegramUrl().isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl(telegramUrl()));
}

QString SettingsPageState::localPath(const QVariant &file)
{
    return SettingsBackupItemState::localPath(file);
}

QUrl SettingsPageState::suggestedFolderUrl()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the documents location is unknown or is not an existing
    // directory.
    const QString folder = !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
    return QUrl::fromLocalFile(folder);
}

QUrl SettingsPageState::suggestedFileUrl(const QString &name)
{
    // Joins folder and name: "a.json" with /home/me/Documents gives the URL of
    // /home/me/Documents/a.json. An absolute `name` would replace the folder.
    return QUrl::fromLocalFile(QDir(suggestedFolderUrl().toLocalFile()).filePath(name));
}
