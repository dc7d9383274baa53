#pragma once
// The holder behind the backup section of the settings screen: backs the saved servers (and, when
// the setting "backupSettings" is on, the settings, mpv.conf and the two icon lists) up to a local
// file or one file on a WebDAV server, and restores them from such a file.
//
// Every outcome is told to the user by a toast (ToastUtil); the operations' results only say
// whether the work was done. A WebDAV operation sets `isLoading` for its duration once its
// configuration has passed the checks. The restore steps run to their end even when the holder is
// closed or deleted meanwhile: a restore stopped half-way would leave servers and settings apart.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "common/network/transport.h"
#include "common/state/cubit.h"
#include "models/local/backup_webdav.h"

class WebDAVClient;

struct SettingsBackupState
{
    bool isLoading = false;
    bool operator==(const SettingsBackupState &) const = default;
};

// What the save-file dialog gave: a path, nothing (cancelled) or the dialog's error text.
struct SaveFileAnswer
{
    std::optional<QString> path;
    QString error;

    static SaveFileAnswer picked(QString path) { return {std::move(path), {}}; }
    static SaveFileAnswer cancelled() { return {}; }
    static SaveFileAnswer failed(QString error) { return {std::nullopt, std::move(error)}; }
};

class SettingsBackupCubit : public Cubit<SettingsBackupState>
{
    Q_OBJECT

public:
    // Opens the system's save-file dialog proposing `suggestedName` and calls `answer` once when the
    // user is done with it (never, when the dialog goes away with its screen).
    using SaveFileDialog = std::function<void(QString suggestedName, std::function<void(SaveFileAnswer)> answer)>;

    // A local file larger than this is no backup and is refused before it is read.
    static constexpr qint64 maxBackupFileSize = 64LL * 1024 * 1024;
    static constexpr const char *iconPacksKey = "iconPacks";
    static constexpr const char *customIconsKey = "customIcons";
    static constexpr const char *mpvConfFileName = "mpv.conf";

    explicit SettingsBackupCubit(QObject *parent = nullptr);

    void setSaveFileDialog(SaveFileDialog dialog) { _saveFileDialog = std::move(dialog); }
    // The clock of the proposed file name (local time; tests fix it).
    void setClock(std::function<QDateTime()> clock) { _clock = std::move(clock); }
    // What carries the WebDAV requests (HttpUtil::createHttp1ClientAdapter by default).
    void setTransportFactory(std::function<std::shared_ptr<Transport>(std::optional<TransportCredentials>)> factory)
    {
        _transportFactory = std::move(factory);
    }

    // Builds the backup and offers it in the save-file dialog; completes once the dialog is open.
    // The write and its toasts follow when the user has picked a file.
    QCoro::Task<void> backupToLocal();
    // Restores the file at `path`; false when it failed (already shown).
    QCoro::Task<bool> restoreFromLocal(QString path);
    // False when the configuration is incomplete or the transfer failed (already shown).
    QCoro::Task<bool> backupToWebdav();
    QCoro::Task<bool> restoreFromWebDAV();

    // "ZelvoBackup-yyMMdd_HHmm.json" for the local time `at`.
    static QString localBackupFileName(const QDateTime &at);
    // The text a WebDAV error is shown with (see _handleError).
    static QString webDAVErrorText(const std::exception_ptr &error);
    // The parent collection of a file path on the server; none for the root.
    static std::optional<QString> parentCollection(const QString &filePath);

    // The steps, public for their tests.
    QCoro::Task<QByteArray> _backup();
    // Restores a backup text; throws on a failing step. Gives the parts that were skipped.
    static QCoro::Task<QStringList> _restore(QByteArray text);
    static bool _validateWebDAVConfig(const BackupWebDAV &config);
    std::shared_ptr<WebDAVClient> _getWebDAVClient(const BackupWebDAV &config) const;
    static void _handleError(const std::exception_ptr &error);

    // Writes `bytes` through a temporary file renamed over `path` on success (an earlier file stays
    // whole when the write fails); `ownerOnly` limits the new file to its owner where the file
    // system allows. Runs on a worker; throws std::runtime_error with the file error's text.
    static QCoro::Task<void> writeFileSafely(QString path, QByteArray bytes, bool ownerOnly);

private:
    void _setLoading(bool loading);
    static QCoro::Task<void> _saveLocal(QString path, QByteArray text);

    SaveFileDialog _saveFileDialog;
    std::function<QDateTime()> _clock;
    std::function<std::shared_ptr<Transport>(std::optional<TransportCredentials>)> _transportFactory;
};
