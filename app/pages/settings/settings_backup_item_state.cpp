/*
 * Sits between the backup section's QML and the cubit that does the work, turning invokable calls
 * into coroutines and their ends into signals. The getters read the app settings afresh, while
 * edits go back through the settings holder, whose change signal makes QML read again. A local
 * backup takes two steps: the cubit asks for a file name through a callback kept in
 * `_pendingSave`, and a later answer from QML consumes it. Restores that succeed also move the
 * shell to the first restored server. Since this object can go away while an operation is
 * suspended, code after a `co_await` checks an `ObjectGuard` before touching it.
 */
#include "pages/settings/settings_backup_item_state.h"
#include "common/state/holder_guard.h"

#include <QUrl>

#include "common/global/app_config_cubit.h"
#include "common/network/error_toast.h"
#include "common/router/app_router.h"
#include "common/state/emby_server_cubit.h"
#include "s.h"
#include "utils/reg_util.h"

namespace {

// Gives a copy, or a default `AppConfig` when there is no settings holder, so the getters need no
// null check.
AppConfig currentSettings()
{
    const AppConfigCubit *holder = AppConfigCubit::instance();
    return holder ? holder->state() : AppConfig{};
}

}   // namespace

// The shell lookup is stored as a function and run at each use, so a shell that appears or changes
// after construction is still found.
SettingsBackupItemState::SettingsBackupItemState(QObject *parent)
    : QObject(parent), _cubit(new SettingsBackupCubit(this)),
      _shellServer([]() -> CurrentEmbyServerCubit * { return AppRouter::instance()->shellServer(); })
{
    const ObjectGuard self(this);
    _cubit->setSaveFileDialog([self](QString suggestedName, std::function<void(SaveFileAnswer)> answer) {
        if (!self)
            return;
        // A dialog still open from an earlier backup is answered as cancelled: one at a time.
        if (self->_pendingSave)
            self->_answerSave(SaveFileAnswer::cancelled());
        // Stored only after the earlier request was answered, because `_answerSave` empties this
        // field. It must also be set before the signals go out: a slot may answer at once, and an
        // answer with nothing pending is dropped.
        self->_pendingSave = std::move(answer);
        emit self->savePendingChanged();
        emit self->saveFileRequested(suggestedName);
    });
    // One signal serves the five settings properties, so a change to any setting makes QML read
    // them all again.
    if (AppConfigCubit *holder = AppConfigCubit::instance())
        connect(holder, &CubitBase::stateChanged, this, &SettingsBackupItemState::settingsChanged);
}

SettingsBackupItemState::~SettingsBackupItemState()
{
    // The cubit is a child object and is deleted only later, in the QObject destructor, so here it
    // is still valid to close.
    _cubit->close();
}

bool SettingsBackupItemState::backupSettings() const
{
    return currentSettings().backupSettings;
}

QString SettingsBackupItemState::webDAVUrl() const
{
    return currentSettings().backupWebDAV.url;
}

QString SettingsBackupItemState::webDAVUser() const
{
    return currentSettings().backupWebDAV.user;
}

QString SettingsBackupItemState::webDAVPassword() const
{
    return currentSettings().backupWebDAV.password;
}

QString SettingsBackupItemState::webDAVFilePath() const
{
    return currentSettings().backupWebDAV.filePath;
}

QString SettingsBackupItemState::webDAVAddressError(const QString &url) const
{
    if (url.isEmpty() || RegUtil::isWebDAVUrl(url))
        return {};
    return S::current().webDAVServerAddressFormatError();
}

bool SettingsBackupItemState::saveWebDAVConfig(const QString &url, const QString &user, const QString &password,
                                               const QString &filePath)
{
    // Checked again here, so a bad address is not stored even when the caller skipped the check of
    // the field. An empty address passes, which lets the user clear the configuration.
    if (!webDAVAddressError(url).isEmpty())
        return false;
    AppConfigCubit *holder = AppConfigCubit::instance();
    if (!holder)
        return false;
    const BackupWebDAV next = holder->state().backupWebDAV.copyWith(url, user, password, filePath);
    holder->update({.backupWebDAV = next});   // emitted at once; the write runs on
    return true;
}

void SettingsBackupItemState::setBackupSettings(bool on)
{
    if (AppConfigCubit *holder = AppConfigCubit::instance())
        holder->update({.backupSettings = on});
}

QString SettingsBackupItemState::localPath(const QVariant &file)
{
    QVariant value = file;
    if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        if (list.isEmpty())
            return {};
        value = list.first();
    }
    if (value.metaType() == QMetaType::fromType<QUrl>()) {
        const QUrl url = value.toUrl();
        // The save dialog drawn where the platform has none gives a typed file name as a URL
        // without a scheme: its path is the file's path.
        if (url.scheme().isEmpty())
            return url.path();
        return url.isLocalFile() ? url.toLocalFile() : QString();
    }
    const QString text = value.toString();
    // Only texts with the file scheme are parsed as URLs. A plain path is returned untouched, so
    // characters such as "%" or "#" in a file name keep their literal meaning.
    if (text.startsWith(QLatin1String("file:")))
        return QUrl(text).toLocalFile();
    return text;
}

// ---- local backup

void SettingsBackupItemState::backupToLocal()
{
    const ObjectGuard self(this);
    // The guard is passed as a parameter, not captured: parameters are copied into the coroutine's
    // frame, while captures would die with the temporary lambda at the first suspension. The other
    // starters below follow the same pattern.
    [](ObjectGuard<SettingsBackupItemState> holder) -> QCoro::Task<void> {
        if (!holder)
            co_return;
        auto starting = holder->_cubit->backupToLocal();
        co_await std::move(starting);
        // Sent when the dialog has been requested, so `true` does not mean that a file was
        // written; the user may still cancel.
        if (holder)
            emit holder->operationFinished(QStringLiteral("backupToLocal"), true);
    }(self);
}

void SettingsBackupItemState::_answerSave(SaveFileAnswer answer)
{
    if (!_pendingSave)
        return;
    // The callback is taken out and the field cleared before it is called, so each request gets
    // one answer at most and the callback may itself lead to a new request. The explicit null is
    // needed because a moved-from `std::function` has no specified content.
    auto pending = std::move(_pendingSave);
    _pendingSave = nullptr;
    emit savePendingChanged();
    pending(std::move(answer));
}

void SettingsBackupItemState::saveFileChosen(const QVariant &file)
{
    const QString path = localPath(file);
    // An answer that yields no local path counts as a cancel, so the pending request still ends.
    _answerSave(path.isEmpty() ? SaveFileAnswer::cancelled() : SaveFileAnswer::picked(path));
}

void SettingsBackupItemState::saveFileCancelled()
{
    _answerSave(SaveFileAnswer::cancelled());
}

void SettingsBackupItemState::saveFileFailed(const QString &error)
{
    _answerSave(SaveFileAnswer::failed(error.isEmpty() ? QStringLiteral("The save dialog failed.") : error));
}

// ---- restore from a local file

void SettingsBackupItemState::openFileFailed(const QString &error)
{
    ToastUtil::showToast(error.isEmpty() ? QStringLiteral("The open dialog failed.") : error);
}

QCoro::Task<bool> SettingsBackupItemState::restoreFromLocalTask(QString path)
{
    const ObjectGuard self(this);
    auto restoring = _cubit->restoreFromLocal(std::move(path));
    const bool ok = co_await std::move(restoring);
    // The restore's result is returned even when the section is gone; only the choice of the
    // server is skipped.
    if (!self)
        co_return ok;
    if (ok)
        chooseCurrentServerAfterRestore();
    co_return ok;
}

void SettingsBackupItemState::restoreFromLocal(const QVariant &file)
{
    const QString path = localPath(file);
    if (path.isEmpty())
        return;   // nothing picked
    const ObjectGuard self(this);
    [](ObjectGuard<SettingsBackupItemState> holder, QString picked) -> QCoro::Task<void> {
        if (!holder)
            co_return;
        auto restoring = holder->restoreFromLocalTask(picked);
        const bool ok = co_await std::move(restoring);
        if (holder)
            emit holder->operationFinished(QStringLiteral("restoreFromLocal"), ok);
    }(self, path);
}

// ---- WebDAV

void SettingsBackupItemState::_setLoadingVisible(bool visible)
{
    // Notifies on real changes only, so setting the same value twice does not signal QML again.
    if (_loadingVisible == visible)
        return;
    _loadingVisible = visible;
    emit loadingVisibleChanged();
}

QCoro::Task<bool> SettingsBackupItemState::backupToWebDAVTask()
{
    const ObjectGuard self(this);
    _setLoadingVisible(true);
    bool ok = false;
    try {
        auto sending = _cubit->backupToWebdav();
        ok = co_await std::move(sending);
    } catch (...) {
        // An exception becomes a plain failure here, so control still reaches the code that closes
        // the modal indicator, which the user cannot dismiss.
        ok = false;
    }
    // Closed on failure too, but only while the section is still there.
    if (self)
        self->_setLoadingVisible(false);
    co_return ok;
}

QCoro::Task<bool> SettingsBackupItemState::restoreFromWebDAVTask()
{
    const ObjectGuard self(this);
    _setLoadingVisible(true);
    bool ok = false;
    try {
        auto restoring = _cubit->restoreFromWebDAV();
        ok = co_await std::move(restoring);
    } catch (...) {
        ok = false;
    }
    if (self) {
        // The server is switched while the loading indicator is still up, so the user regains the
        // screen with the new server already chosen.
        if (ok)
            self->chooseCurrentServerAfterRestore();
        self->_setLoadingVisible(false);
    }
    co_return ok;
}

void SettingsBackupItemState::backupToWebDAV()
{
    const ObjectGuard self(this);
    [](ObjectGuard<SettingsBackupItemState> holder) -> QCoro::Task<void> {
        if (!holder)
            co_return;
        auto sending = holder->backupToWebDAVTask();
        const bool ok = co_await std::move(sending);
        if (holder)
            emit holder->operationFinished(QStringLiteral("backupToWebDAV"), ok);
    }(self);
}

void SettingsBackupItemState::restoreFromWebDAV()
{
    const ObjectGuard self(this);
    [](ObjectGuard<SettingsBackupItemState> holder) -> QCoro::Task<void> {
        if (!holder)
            co_return;
        auto restoring = holder->restoreFromWebDAVTask();
        const bool ok = co_await std::move(restoring);
        if (holder)
            emit holder->operationFinished(QStringLiteral("restoreFromWebDAV"), ok);
    }(self);
}

void SettingsBackupItemState::chooseCurrentServerAfterRestore()
{
    CurrentEmbyServerCubit *shell = _shellServer ? _shellServer() : nullptr;
    if (!shell)
        return;
    const auto &servers = EmbyServerCubit::instance().state().servers;
    // Stays empty when the list is absent or has no entries, and is emitted all the same, so the
    // shell does not keep a server from before the restore. With ids 7 and 9 in that order, 7 is
    // chosen.
    std::optional<qint64> first;
    if (servers && !servers->isEmpty())
        first = servers->first().id();
    shell->emit_(first);
}
