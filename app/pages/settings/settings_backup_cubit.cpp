/*
 * Builds a backup text from the server list and, when the settings ask for it, the settings,
 * mpv.conf and the icon lists, and puts such a text back in place. One pair of entry points works
 * with a local file, the other with a WebDAV server; both share _backup and _restore, which throw
 * on failure and leave the reporting of errors to their callers. Backup files and mpv.conf are
 * read and written on worker threads, as is the parsing of a backup. A coroutine can outlive the
 * cubit, so its members are used after an await only once the guard has been tested. The loading
 * state covers the WebDAV pair alone.
 */
#include "pages/settings/settings_backup_cubit.h"
#include "common/state/holder_guard.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <stdexcept>

#include "common/global/app_config_cubit.h"
#include "common/global/storage_util.h"
#include "common/network/error_toast.h"
#include "common/network/http_util.h"
#include "common/network/network_context.h"
#include "common/network/repository.h"
#include "common/network/webdav_client.h"
#include "common/state/emby_server_cubit.h"
#include "models/local/backup.h"
#include "s.h"

namespace {

// The outcome of work done on a worker thread: the value, or the text of what went wrong.
template <class T>
struct WorkerResult
{
    // Tells success from failure: an empty file that was read well is a value without bytes, not
    // an error.
    std::optional<T> value;
    QString error;
};

// toStdString writes UTF-8, which the catch blocks rely on when they turn what() back with
// fromUtf8.
std::runtime_error failure(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

QString decodeUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error; otherwise the decoder
    // would hold it back and wait for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw failure(QStringLiteral("The backup is not UTF-8 text."));
    return text;
}

QString mpvConfPath()
{
    return QDir(AppConfigCubit::configDir()).filePath(QString::fromLatin1(SettingsBackupCubit::mpvConfFileName));
}

// The whole text of mpv.conf, or none when it is missing or cannot be read.
std::optional<QString> readMpvConf(const QString &path)
{
    QFile file(path);
    // An existing but empty file passes this test and gives an empty text, which is not the same
    // as none.
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

WorkerResult<QByteArray> readBackupFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("Cannot open %1: %2").arg(path, file.errorString())};
    // A backup is a few kilobytes; anything this large is some other file and is not read into memory.
    if (file.size() > SettingsBackupCubit::maxBackupFileSize)
        return {std::nullopt, QStringLiteral("%1 is larger than 64 MiB and is not a backup.").arg(path)};
    // Asks for one byte beyond the limit, so a file that grew after the size test, or whose
    // reported size was too small, is still caught without reading all of it.
    QByteArray bytes = file.read(SettingsBackupCubit::maxBackupFileSize + 1);
    if (bytes.size() > SettingsBackupCubit::maxBackupFileSize)
        return {std::nullopt, QStringLiteral("%1 is larger than 64 MiB and is not a backup.").arg(path)};
    // A failed read can still hand back some bytes, so the file's error state decides, not the
    // array.
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString())};
    return {std::move(bytes), {}};
}

// Returns an empty text on success, else the message. QSaveFile writes to a temporary file and
// renames it in commit(), so an earlier file at `path` stays whole until the new one is complete.
QString writeSafely(const QString &path, const QByteArray &bytes, bool ownerOnly)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
    // Comes before the write so that, where modes are kept, the contents are not first stored
    // under wider ones.
    if (ownerOnly) {
        // Not every file system keeps modes; the backup is still written there.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // The explicit flush matters: Qt 6.4's commit() does not see a failure of the final flush (a full
    // disk, a file size limit) and would rename the cut-short file over the earlier one.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // Taken before cancelWriting(), which replaces the error text with its own.
        const QString error = file.errorString();
        file.cancelWriting();
        return QStringLiteral("Cannot write %1: %2").arg(path, error);
    }
    if (!file.commit())
        return QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
    return {};
}

// The text of the first element named `name` (a qualified name, taken literally), or none.
struct WebDAVErrorBody
{
    std::optional<QString> exception;
    std::optional<QString> message;
    bool wellFormed = false;
};

WebDAVErrorBody parseErrorBody(const QString &body)
{
    WebDAVErrorBody result;
    QXmlStreamReader reader(body);
    // Servers name the elements "s:exception" and "s:message"; match those names as written, even
    // where the prefix is not declared.
    reader.setNamespaceProcessing(false);
    // atEnd() also turns true on a parse error, so the loop ends on malformed input too;
    // wellFormed tells the two endings apart.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = reader.qualifiedName();
        if (name == QLatin1String("s:exception") && !result.exception)
            result.exception = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (name == QLatin1String("s:message") && !result.message)
            result.message = reader.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    result.wellFormed = !reader.hasError();
    return result;
}

// A body counts as text when it is valid UTF-8 without NUL characters.
std::optional<QString> textBody(const HttpResponse &response)
{
    QByteArray bytes;
    if (const auto *b = std::get_if<QByteArray>(&response.data))
        bytes = *b;
    else if (const auto *s = std::get_if<QString>(&response.data))
        bytes = s->toUtf8();
    else if (response.hasData())
        bytes = response.text().toUtf8();
    // An empty body counts as no text, which lets webDAVErrorText go on to the cause or message of
    // the error.
    if (bytes.isEmpty() || bytes.contains('\0'))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Turns a dropped part's key into what the user is shown: only mpvConf becomes a file name, other
// keys pass unchanged.
QString partName(const QString &key)
{
    if (key == QLatin1String("mpvConf"))
        return QString::fromLatin1(SettingsBackupCubit::mpvConfFileName);
    return key;
}

}   // namespace

SettingsBackupCubit::SettingsBackupCubit(QObject *parent)
    : Cubit<SettingsBackupState>(SettingsBackupState{}, parent), _clock([] { return QDateTime::currentDateTime(); }),
      _transportFactory([](std::optional<TransportCredentials> credentials) {
          return HttpUtil::createHttp1ClientAdapter(std::move(credentials));
      })
{
}

void SettingsBackupCubit::_setLoading(bool loading)
{
    emitState(SettingsBackupState{loading});
}

// The name is exact to the minute, so two backups made within one minute suggest the same name.
QString SettingsBackupCubit::localBackupFileName(const QDateTime &at)
{
    return QStringLiteral("ZelvoBackup-") + at.toString(QStringLiteral("yyMMdd_HHmm")) + QStringLiteral(".json");
}

// Segments a, b and c.json give "/a/b". A single segment lies directly in the root, so there is no
// collection to create and the result is none.
std::optional<QString> SettingsBackupCubit::parentCollection(const QString &filePath)
{
    QStringList parts = WebDAVClient::segments(filePath);
    if (parts.size() <= 1)
        return std::nullopt;
    parts.removeLast();
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

// ---- building the backup

QCoro::Task<QByteArray> SettingsBackupCubit::_backup()
{
    const AppConfigCubit *appConfig = AppConfigCubit::instance();
    // A copy, so changes to the settings during the awaits below cannot mix two states in one
    // backup.
    const AppConfig settings = appConfig ? appConfig->state() : AppConfig{};

    Backup backup;
    backup.version = Backup::currentVersion;
    if (settings.backupSettings) {
        const QString path = mpvConfPath();
        QFuture<std::optional<QString>> reading = QtConcurrent::run([path] { return readMpvConf(path); });
        backup.mpvConf = co_await reading;
        backup.settings = settings;
        auto iconPacks = StorageUtil::getString(QString::fromLatin1(iconPacksKey));
        backup.iconPacks = co_await std::move(iconPacks);
        auto customIcons = StorageUtil::getString(QString::fromLatin1(customIconsKey));
        backup.customIcons = co_await std::move(customIcons);
    }
    // The servers go in whether or not the settings do, and an absent list is stored as an empty
    // one. They are read after the awaits, so they are as current as the finished text.
    backup.servers = EmbyServerCubit::instance().state().servers.value_or(QList<EmbyServer>{});
    co_return backup.toBackupJson();
}

// ---- local file

QCoro::Task<void> SettingsBackupCubit::writeFileSafely(QString path, QByteArray bytes, bool ownerOnly)
{
    // The worker gets copies of the arguments and returns the error as text; the exception is
    // thrown only back in the coroutine.
    QFuture<QString> writing = QtConcurrent::run([path, bytes, ownerOnly] { return writeSafely(path, bytes, ownerOnly); });
    const QString error = co_await writing;
    if (!error.isEmpty())
        throw failure(error);
}

QCoro::Task<void> SettingsBackupCubit::_saveLocal(QString path, QByteArray text)
{
    QString error;
    try {
        // The last argument asks for owner-only modes; the restored mpv.conf is written without
        // them.
        auto writing = writeFileSafely(path, text, true);
        co_await std::move(writing);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!error.isEmpty()) {
        ToastUtil::showToast(error);
        co_return;
    }
    ToastUtil::showToast(QStringLiteral("Save successful: ") + QFileInfo(path).absoluteFilePath());
}

QCoro::Task<void> SettingsBackupCubit::backupToLocal()
{
    const ObjectGuard self(this);
    QString error;
    QByteArray text;
    try {
        // The text is built before the dialog opens, so the file holds the state at the time of
        // the call, however long the user takes to choose a path.
        auto building = _backup();
        text = co_await std::move(building);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!error.isEmpty()) {
        ToastUtil::showToast(error);
        co_return;
    }
    // The guard comes first because the dialog function and the clock are members. Without a
    // dialog function the backup ends here, silently.
    if (!self || !_saveFileDialog)
        co_return;
    const QString name = localBackupFileName(_clock());
    // Captures the text but not the cubit, so an answer that comes after the cubit is gone can
    // still be saved.
    _saveFileDialog(name, [text](SaveFileAnswer answer) {
        if (!answer.error.isEmpty()) {
            ToastUtil::showToast(answer.error);
            return;
        }
        if (!answer.path || answer.path->isEmpty())
            return;                       // cancelled: nothing more happens
        _saveLocal(*answer.path, text);   // runs on; reports by toasts
    });
}

QCoro::Task<bool> SettingsBackupCubit::restoreFromLocal(QString path)
{
    QString error;
    try {
        QFuture<WorkerResult<QByteArray>> reading = QtConcurrent::run([path] { return readBackupFile(path); });
        WorkerResult<QByteArray> read = co_await reading;
        // Rejoins the common error path: a failed read and a failed restore both end in the one
        // toast below.
        if (!read.value)
            throw failure(read.error);
        auto restoring = _restore(std::move(*read.value));
        co_await std::move(restoring);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!error.isEmpty()) {
        ToastUtil::showToast(error);
        co_return false;
    }
    co_return true;
}

// ---- restoring

QCoro::Task<QStringList> SettingsBackupCubit::_restore(QByteArray text)
{
    // 1. Read, on a worker (a backup may be megabytes of encrypted text): the servers must
    // decrypt and stay within what a restore takes, or nothing changes.
    const AppConfigCubit *appConfig = AppConfigCubit::instance();
    const AppConfig current = appConfig ? appConfig->state() : AppConfig{};
    // Text and settings are captured by value, so the worker shares no live state with the holder
    // of the settings.
    QFuture<std::pair<std::optional<Backup>, std::exception_ptr>> reading = QtConcurrent::run([text, current] {
        std::pair<std::optional<Backup>, std::exception_ptr> read;
        try {
            // Called only for its exception: bytes that are not UTF-8 are refused before the
            // parser sees them, and the decoded text is dropped.
            decodeUtf8(text);
            read.first = Backup::fromBackupJson(text, current);
        } catch (...) {
            // Carried over as a pointer so that the exception keeps its type; the catch for
            // BackupTooManyServersError after the await depends on it.
            read.second = std::current_exception();
        }
        return read;
    });
    std::pair<std::optional<Backup>, std::exception_ptr> read = co_await reading;
    // Only the server limit gets a translated message with the count found and the count allowed;
    // other exceptions leave this block unchanged and reach the caller.
    try {
        if (read.second)
            std::rethrow_exception(read.second);
    } catch (const BackupTooManyServersError &e) {
        throw failure(S::current().backupTooManyServers(int(e.count()), int(Backup::maxServers)));
    }
    // The value is present here: the worker leaves it empty only when it stores an exception, and
    // that was rethrown above.
    const Backup backup = std::move(*read.first);

    // 2. Servers, 3. the reloaded list (the users are fetched again in the background).
    auto replacing = Repository::replaceServers(backup.servers);
    // From here on the restore has effects. A later step that throws does not undo the earlier
    // ones, so the checks that can refuse a backup as a whole belong before this point.
    co_await std::move(replacing);
    auto reloading = EmbyServerCubit::instance().getServerList(true);
    co_await std::move(reloading);

    // 4. Settings, the WebDAV target and "backupSettings" included.
    if (backup.settings) {
        QPointer<AppConfigCubit> holder(AppConfigCubit::instance());
        if (!holder)
            throw failure(QStringLiteral("The settings are not loaded."));
        auto replacing2 = holder->replace(*backup.settings);
        // replace() reports failure by its result and not only by an exception, so the answer has
        // to be tested; otherwise the steps below would go on to a success message.
        if (!co_await std::move(replacing2))
            throw failure(QStringLiteral("The restored settings could not be saved."));
    }

    // 5. mpv.conf, created with its folder when missing.
    if (backup.mpvConf) {
        // QSaveFile does not create folders, so the folder must exist before the write. A backup
        // without this part skips the block and leaves the present mpv.conf alone.
        if (!QDir().mkpath(AppConfigCubit::configDir()))
            throw failure(QStringLiteral("Cannot create %1").arg(AppConfigCubit::configDir()));
        auto writing = writeFileSafely(mpvConfPath(), backup.mpvConf->toUtf8(), false);
        co_await std::move(writing);
    }

    // 6. The icon lists.
    if (backup.iconPacks) {
        // As with the other optional parts, a missing list keeps what is stored now; it is not
        // cleared.
        auto storing = StorageUtil::putString(QString::fromLatin1(iconPacksKey), *backup.iconPacks);
        if (!co_await std::move(storing))
            throw failure(QStringLiteral("The icon packs could not be saved."));
    }
    if (backup.customIcons) {
        auto storing = StorageUtil::putString(QString::fromLatin1(customIconsKey), *backup.customIcons);
        if (!co_await std::move(storing))
            throw failure(QStringLiteral("The custom icons could not be saved."));
    }

    // 7. Done; parts that could not be read are named instead of claiming a full success.
    QStringList skipped;
    for (const QString &key : backup.droppedParts)
        skipped.append(partName(key));
    if (skipped.isEmpty())
        ToastUtil::showToast(S::current().backupRestoreSuccess());
    else
        ToastUtil::showToast(S::current().backupRestorePartsSkipped(skipped.join(QStringLiteral(", "))));
    // Skipped parts are a result, not an error: both callers here ignore the list and return true
    // for such a partial restore.
    co_return skipped;
}

// ---- WebDAV

bool SettingsBackupCubit::_validateWebDAVConfig(const BackupWebDAV &config)
{
    // Stops at the first problem, so at most one toast appears. Both WebDAV entry points call this
    // before they set the loading state, and a refusal therefore leaves the state untouched.
    if (config.url.isEmpty()) {
        ToastUtil::showToast(S::current().pleaseEnterWebDAVServerAddress());
        return false;
    }
    if (config.filePath.isEmpty()) {
        ToastUtil::showToast(S::current().pleaseEnterWebDAVFilePath());
        return false;
    }
    // The stored password's key is lost: sending the empty text would be one failed sign-in on the
    // WebDAV server. The user types the password again first.
    if (config.passwordUnreadable()) {
        ToastUtil::showToast(S::current().webDAVPasswordUnreadable());
        return false;
    }
    return true;
}

std::shared_ptr<WebDAVClient> SettingsBackupCubit::_getWebDAVClient(const BackupWebDAV &config) const
{
    std::optional<TransportCredentials> credentials;
    // One filled field is enough to send credentials, so a user with an empty password still signs
    // in. Only when both are empty is the transport made without them.
    if (!config.user.isEmpty() || !config.password.isEmpty())
        credentials = TransportCredentials{config.user, config.password};
    return std::make_shared<WebDAVClient>(config.url, _transportFactory(std::move(credentials)), HttpUtil::userAgent());
}

// Picks the most telling text there is. For a failed HTTP exchange the order is: the exception and
// message from the server's XML, the status for an HTML page, the raw body, the cause, and last
// the error's own message.
QString SettingsBackupCubit::webDAVErrorText(const std::exception_ptr &error)
{
    try {
        // Rethrowing is the way to get at the type behind an exception_ptr; the handlers go from
        // the most specific type to the catch-all, and their order matters.
        std::rethrow_exception(error);
    } catch (const HttpError &e) {
        if (e.response()) {
            if (const auto body = textBody(*e.response())) {
                const WebDAVErrorBody parsed = parseErrorBody(*body);
                // Needs a body that parses to its end and has both elements, with a message that
                // is not empty: exception "NotFound" and message "No such file" give "NotFound :
                // No such file". Anything less falls through to the tests below.
                if (parsed.wellFormed && parsed.exception && parsed.message && !parsed.message->isEmpty())
                    return *parsed.exception + QStringLiteral(" : ") + *parsed.message;
                // A server's error page (Apache's "404 Not Found" page) is no message: its status is.
                const HttpResponse &response = *e.response();
                if (response.statusCode
                    && ErrorExtension::looksLikeHtml(*body, response.headers.value(QStringLiteral("content-type"))))
                    return ErrorExtension::statusText(*response.statusCode, response.statusMessage);
                // Plain text, and XML without the two elements, is shown as the server sent it.
                return *body;
            }
        }
        // Reached when there is no response, as when the connection fails, or when its body is
        // empty or not text.
        const QString cause = e.causeText();
        return cause.isEmpty() ? e.message() : cause;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void SettingsBackupCubit::_handleError(const std::exception_ptr &error)
{
    ToastUtil::showToast(webDAVErrorText(error));
}

QCoro::Task<bool> SettingsBackupCubit::backupToWebdav()
{
    const AppConfigCubit *appConfig = AppConfigCubit::instance();
    // A copy, so the whole run uses one address and path even if the settings are changed during
    // the awaits.
    const BackupWebDAV config = appConfig ? appConfig->state().backupWebDAV : BackupWebDAV{};
    if (!_validateWebDAVConfig(config))
        co_return false;
    const ObjectGuard self(this);
    _setLoading(true);
    std::exception_ptr error;
    try {
        std::shared_ptr<WebDAVClient> client = _getWebDAVClient(config);
        // WebDAV refuses to store a file in a collection that does not exist, so the parent
        // collections are made before the upload.
        if (const auto parent = parentCollection(config.filePath)) {
            auto creating = client->mkdirAll(*parent);
            co_await std::move(creating);
        }
        // Without the cubit the backup stops before anything is built or uploaded, and there is no
        // loading state left to reset.
        if (!self)
            co_return false;
        auto building = _backup();
        const QByteArray text = co_await std::move(building);
        auto uploading = client->write(config.filePath, text);
        co_await std::move(uploading);
        ToastUtil::showToast(S::current().backupSuccess());
    } catch (...) {
        // Only kept here, so that success and failure meet below and the loading state is reset on
        // both ways.
        error = std::current_exception();
    }
    if (error)
        _handleError(error);
    // The error toast above uses no member and needs no guard; changing the state does.
    if (self)
        self->_setLoading(false);
    co_return !error;
}

QCoro::Task<bool> SettingsBackupCubit::restoreFromWebDAV()
{
    const AppConfigCubit *appConfig = AppConfigCubit::instance();
    const BackupWebDAV config = appConfig ? appConfig->state().backupWebDAV : BackupWebDAV{};
    if (!_validateWebDAVConfig(config))
        co_return false;
    const ObjectGuard self(this);
    _setLoading(true);
    std::exception_ptr error;
    try {
        std::shared_ptr<WebDAVClient> client = _getWebDAVClient(config);
        auto downloading = client->read(config.filePath);
        const QByteArray bytes = co_await std::move(downloading);
        // The guard is not tested between download and restore: _restore uses no state of this
        // object, so once the file has arrived the restore runs to its end even if the cubit is
        // gone.
        auto restoring = _restore(bytes);
        co_await std::move(restoring);
    } catch (...) {
        error = std::current_exception();
    }
    // Errors of the restore itself also come through here. They are not HTTP errors as a rule, so
    // webDAVErrorText shows their own text, the same one a local restore would show.
    if (error)
        _handleError(error);
    if (self)
        self->_setLoading(false);
    co_return !error;
}
