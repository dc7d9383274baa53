#pragma once
// What the settings screen needs beside the settings themselves: the program's version and the
// maker's contact rows (build settings; a row whose value is not set is left out), the mpv
// configuration file and the player's log folder opened with the system's program, addresses opened
// with the system's URL opener, and the paths of file dialogs.
//
// Opening goes through QDesktopServices::openUrl, so tests record what is opened with
// QDesktopServices::setUrlHandler. Failures are silent: the screen stays as it is.

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class SettingsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // "v1.0.1": the package's version read at start ("" before the application context exists).
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QString contactEmail READ contactEmail CONSTANT)
    Q_PROPERTY(QString telegramChannel READ telegramChannel CONSTANT)
    Q_PROPERTY(QString telegramUrl READ telegramUrl CONSTANT)
    // The player's log folder as shown: the packaged place when it exists, else the folder itself.
    Q_PROPERTY(QString logPath READ logPath NOTIFY logPathChanged)

public:
    explicit SettingsPageState(QObject *parent = nullptr);

    QString versionText() const;
    QString contactEmail() const;
    QString telegramChannel() const;
    QString telegramUrl() const;
    QString logPath() const { return _logPath; }

    // "Open in Editor": creates an empty mpv.conf (and its folders) when missing, then opens it.
    // False when it could not be created or opened (nothing is shown for it).
    Q_INVOKABLE bool openMpvConf();
    // "Open Folder": creates the log folder when missing, then opens it.
    Q_INVOKABLE bool openLogFolder();
    // Works out the log path again (creating the folder when missing).
    Q_INVOKABLE void refreshLogPath();
    Q_INVOKABLE bool openContactMail();
    Q_INVOKABLE bool openTelegram();

    // A file dialog's answer (a file: URL or a plain path) as a local path; "" for none.
    Q_INVOKABLE static QString localPath(const QVariant &file);
    // The folder a save dialog proposes: the user's documents folder when it exists, else the
    // home folder (many systems have no documents folder, and none is made for the proposal).
    Q_INVOKABLE static QUrl suggestedFolderUrl();
    // `name` in that folder.
    Q_INVOKABLE static QUrl suggestedFileUrl(const QString &name);

    // The packaged place of `path` when something exists there, else `path` itself.
    static QString openablePath(const QString &path);
    static bool openPath(const QString &path);

signals:
    void logPathChanged();

private:
    QString _logPath;
};
