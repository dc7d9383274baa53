#pragma once
// The state of the backup section of the settings screen (QML `SettingsBackupItem`): what its rows
// show, the WebDAV configuration dialog's check and save, the four operations, the modal loading
// indicator around the WebDAV ones and the choice of the shell's current server after a restore.
//
// The section's QML owns the dialogs (warnings, the WebDAV form, the open-file and save-file
// dialogs) and binds to this object:
//   - rows: `backupSettings` and the WebDAV fields follow the settings (`settingsChanged`);
//   - WebDAV dialog: `webDAVAddressError(text)` on "Confirm" ("" passes), then
//     `saveWebDAVConfig(url, user, password, filePath)`;
//   - row 3: `backupToLocal()`; answer `saveFileRequested(suggestedName)` with `saveFileChosen(url)`,
//     `saveFileCancelled()` or `saveFileFailed(text)`;
//   - row 4: after the open-file dialog and the warning, `restoreFromLocal(url)` (`openFileFailed(text)`
//     for a dialog error);
//   - rows 5 and 6: after the warning, `backupToWebDAV()` / `restoreFromWebDAV()`; a modal,
//     undismissable loading dialog is open while `loadingVisible` is true.
// Each operation reports its end with `operationFinished(name, ok)`.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <functional>

#include "pages/settings/settings_backup_cubit.h"

class CurrentEmbyServerCubit;

class SettingsBackupItemState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool backupSettings READ backupSettings NOTIFY settingsChanged)
    Q_PROPERTY(QString webDAVUrl READ webDAVUrl NOTIFY settingsChanged)
    Q_PROPERTY(QString webDAVUser READ webDAVUser NOTIFY settingsChanged)
    Q_PROPERTY(QString webDAVPassword READ webDAVPassword NOTIFY settingsChanged)
    Q_PROPERTY(QString webDAVFilePath READ webDAVFilePath NOTIFY settingsChanged)
    Q_PROPERTY(bool loadingVisible READ loadingVisible NOTIFY loadingVisibleChanged)
    Q_PROPERTY(bool savePending READ savePending NOTIFY savePendingChanged)

public:
    explicit SettingsBackupItemState(QObject *parent = nullptr);
    ~SettingsBackupItemState() override;

    SettingsBackupCubit *cubit() const { return _cubit; }

    bool backupSettings() const;
    QString webDAVUrl() const;
    QString webDAVUser() const;
    QString webDAVPassword() const;
    QString webDAVFilePath() const;
    bool loadingVisible() const { return _loadingVisible; }
    bool savePending() const { return bool(_pendingSave); }

    // The check of the address field: "" when it passes (empty, or beginning with "scheme://" and a
    // non-blank character), else the message shown under the field.
    Q_INVOKABLE QString webDAVAddressError(const QString &url) const;
    // Stores the four texts exactly as typed; false (nothing stored) when the address fails its check.
    Q_INVOKABLE bool saveWebDAVConfig(const QString &url, const QString &user, const QString &password,
                                      const QString &filePath);
    Q_INVOKABLE void setBackupSettings(bool on);

    Q_INVOKABLE void backupToLocal();
    Q_INVOKABLE void saveFileChosen(const QVariant &file);
    Q_INVOKABLE void saveFileCancelled();
    Q_INVOKABLE void saveFileFailed(const QString &error);
    Q_INVOKABLE void restoreFromLocal(const QVariant &file);
    Q_INVOKABLE void openFileFailed(const QString &error);
    Q_INVOKABLE void backupToWebDAV();
    Q_INVOKABLE void restoreFromWebDAV();

    // The same operations as awaitable tasks (the invokables start these without waiting).
    QCoro::Task<bool> restoreFromLocalTask(QString path);
    QCoro::Task<bool> backupToWebDAVTask();
    QCoro::Task<bool> restoreFromWebDAVTask();

    // The navigation shell's current-server holder (the router's by default); none: no shell.
    void setShellServerLookup(std::function<CurrentEmbyServerCubit *()> lookup) { _shellServer = std::move(lookup); }
    // Makes the first server of the reloaded list the shell's current one, or none for an empty list.
    void chooseCurrentServerAfterRestore();

    // A file dialog's answer (a file: URL, a URL without a scheme, a plain path, or a list of
    // them, the first taken) as a local path; "" for none.
    static QString localPath(const QVariant &file);

signals:
    void settingsChanged();
    void loadingVisibleChanged();
    void savePendingChanged();
    void saveFileRequested(const QString &suggestedName);
    // "backupToLocal" (once the dialog is open), "restoreFromLocal", "backupToWebDAV", "restoreFromWebDAV".
    void operationFinished(const QString &operation, bool ok);

private:
    void _setLoadingVisible(bool visible);
    void _answerSave(SaveFileAnswer answer);

    SettingsBackupCubit *_cubit = nullptr;
    bool _loadingVisible = false;
    std::function<void(SaveFileAnswer)> _pendingSave;
    std::function<CurrentEmbyServerCubit *()> _shellServer;
};
