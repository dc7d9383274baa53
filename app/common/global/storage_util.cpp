#include "common/global/storage_util.h"
#include "common/state/holder_guard.h"

#include "utils/json.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent>

#include <memory>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QFutureWatcher>

namespace {

struct OpenResult
{
    Json entries = Json::object();
    QString error;         // empty on success
    bool backUp = false;   // loaded as it was: to be backed up
};

QString &configuredDirectory()
{
    static QString dir;
    return dir;
}

bool loadFile(const QString &path, Json &entries)
{
    QFile file(path);
    if (!file.exists()) {
        entries = Json::object();
        return true;
    }
    if (!file.open(QIODevice::ReadOnly))
        return false;
    try {
        Json parsed = json::parse(file.readAll());
        if (!parsed.is_object())
            return false;
        entries = std::move(parsed);
        return true;
    } catch (const JsonError &) {
        return false;
    }
}

// Runs on the store's worker: the file as this run found it copied to the backup; failures here
// only cost the backup.
void backUp(const QString &dir)
{
    const QString path = dir + QLatin1Char('/') + QLatin1String(StorageUtil::fileName);
    const QString backup = dir + QLatin1Char('/') + QLatin1String(StorageUtil::backupFileName);
    if (QFile::exists(backup))
        QFile::remove(backup);
    if (QFile::exists(path))
        QFile::copy(path, backup);
}

// Runs on the store's worker: load, or restore from the backup. A file loaded as it is is backed up
// afterwards (`OpenResult::backUp`), once the entries have been handed on.
OpenResult openFiles(const QString &dir)
{
    const QString path = dir + QLatin1Char('/') + QLatin1String(StorageUtil::fileName);
    const QString backup = dir + QLatin1Char('/') + QLatin1String(StorageUtil::backupFileName);
    OpenResult result;
    if (loadFile(path, result.entries)) {
        result.backUp = true;
        return result;
    }

    // Restore from the backup, then load again. No backup is taken after a restore.
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString asideMain = path + QStringLiteral(".unreadable-") + stamp;
    QFile::rename(path, asideMain);   // keep the damaged file instead of deleting it
    if (QFile::exists(path))
        QFile::remove(path);
    if (QFile::exists(backup))
        QFile::copy(backup, path);
    if (loadFile(path, result.entries))
        return result;

    // Both unreadable: move the broken copies aside and start empty.
    if (QFile::exists(path) && !QFile::remove(path)) {
        result.error = QStringLiteral("the preferences file cannot be read or replaced");
        return result;
    }
    if (QFile::exists(backup) && !QFile::rename(backup, backup + QStringLiteral(".unreadable-") + stamp)) {
        result.error = QStringLiteral("the preferences backup cannot be read or moved aside");
        return result;
    }
    result.entries = Json::object();
    return result;
}

bool writeStoreFile(const QString &dir, const QByteArray &bytes)
{
    if (!QDir().mkpath(dir))
        return false;
    QSaveFile file(dir + QLatin1Char('/') + QLatin1String(StorageUtil::fileName));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Signals the end of one open. Kept alive by every caller waiting for it (a caller may still be
// waiting when the store itself goes away) and deleted from the event loop, never from inside its
// own signal.
class OpenGate : public QObject
{
    Q_OBJECT

signals:
    void finished();
};

std::shared_ptr<OpenGate> makeGate()
{
    return std::shared_ptr<OpenGate>(new OpenGate, [](OpenGate *gate) { gate->deleteLater(); });
}

class Store : public QObject
{
    Q_OBJECT

public:
    explicit Store(QString dir)
        : _dir(std::move(dir))
    {
        // One worker thread: writes reach the file in the order they were issued.
        _worker.setMaxThreadCount(1);
        _worker.setExpiryTimeout(-1);
    }

    ~Store() override
    {
        // Callers still waiting for the open resume with an error instead of waiting forever.
        if (_gate)
            emit _gate->finished();
        _worker.waitForDone();
    }

    // Callers that arrive during the open wait for the one open under way and resume in the order
    // they called (queued resumptions keep connection order), so their writes keep call order.
    QCoro::Task<> ensureOpen()
    {
        if (_open)
            co_return;
        if (!_gate) {
            _openError.clear();
            _gate = makeGate();
            auto *watcher = new QFutureWatcher<OpenResult>(this);
            connect(watcher, &QFutureWatcher<OpenResult>::finished, this, [this, watcher] {
                const OpenResult result = watcher->result();
                watcher->deleteLater();
                if (result.error.isEmpty()) {
                    _entries = result.entries;
                    _open = true;
                    // The backup goes to the worker before the writes of the callers waiting for the
                    // open (the worker runs one task at a time, in order): it still copies the file
                    // as this run found it, and the first reads (the theme the window is shown in)
                    // do not wait for the copy and its sync to the disk.
                    if (result.backUp)
                        _lastWrite = QtConcurrent::run(&_worker, [dir = _dir] {
                            backUp(dir);
                            return true;
                        });
                } else {
                    _openError = result.error;
                }
                const std::shared_ptr<OpenGate> gate = std::exchange(_gate, nullptr);
                emit gate->finished();
            });
            watcher->setFuture(QtConcurrent::run(&_worker, openFiles, _dir));
        }
        const std::shared_ptr<OpenGate> gate = _gate;
        const ObjectGuard self(this);
        co_await qCoro(gate.get(), &OpenGate::finished);
        if (!self)
            throw StorageError("the preferences store was closed");
        if (!_open)
            throw StorageError(_openError.toStdString());
    }

    const Json &entries() const { return _entries; }
    Json &entries() { return _entries; }

    QCoro::Task<bool> persist()
    {
        const QByteArray bytes = json::dump(_entries);
        QFuture<bool> write = QtConcurrent::run(&_worker, writeStoreFile, _dir, bytes);
        _lastWrite = write;
        co_return co_await write;
    }

    QCoro::Task<> flush()
    {
        // Callers waiting for the open resume first and issue their writes; then wait for the last.
        if (_gate) {
            const ObjectGuard self(this);
            try {
                co_await ensureOpen();
            } catch (const StorageError &) {
                co_return;
            }
            if (!self)
                co_return;
        }
        QFuture<bool> last = _lastWrite;
        if (last.isValid())
            co_await last;
    }

    QThreadPool &worker() { return _worker; }

private:
    QString _dir;
    QThreadPool _worker;
    QFuture<bool> _lastWrite;
    QString _openError;
    std::shared_ptr<OpenGate> _gate;   // set while an open is under way
    Json _entries = Json::object();
    bool _open = false;
};

QPointer<Store> &storeSlot()
{
    static QPointer<Store> store;
    return store;
}

Store *store()
{
    QPointer<Store> &slot = storeSlot();
    if (!slot) {
        slot = new Store(StorageUtil::directory());
        if (auto *app = QCoreApplication::instance())
            slot->setParent(app);
    }
    return slot;
}

}   // namespace

void StorageUtil::setDirectory(const QString &dir)
{
    configuredDirectory() = dir;
}

QString StorageUtil::directory()
{
    if (!configuredDirectory().isEmpty())
        return configuredDirectory();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QCoro::Task<bool> StorageUtil::putString(QString key, QString value)
{
    QPointer<Store> s = store();
    co_await s->ensureOpen();
    s->entries()[key.toStdString()] = json::fromQString(value);
    co_return co_await s->persist();
}

QCoro::Task<std::optional<QString>> StorageUtil::getString(QString key)
{
    QPointer<Store> s = store();
    co_await s->ensureOpen();
    const Json &entries = s->entries();
    auto it = entries.find(key.toStdString());
    if (it == entries.end() || !it->is_string())
        co_return std::nullopt;
    co_return json::toQString(*it);
}

QCoro::Task<std::optional<QByteArray>> StorageUtil::getJsonText(QString key)
{
    QPointer<Store> s = store();
    co_await s->ensureOpen();
    const Json &entries = s->entries();
    auto it = entries.find(key.toStdString());
    if (it == entries.end())
        co_return std::nullopt;
    co_return json::dump(*it);
}

QCoro::Task<bool> StorageUtil::putBool(QString key, bool value)
{
    QPointer<Store> s = store();
    co_await s->ensureOpen();
    s->entries()[key.toStdString()] = value;
    co_return co_await s->persist();
}

QCoro::Task<std::optional<bool>> StorageUtil::getBool(QString key, std::optional<bool> defaultValue)
{
    QPointer<Store> s = store();
    co_await s->ensureOpen();
    const Json &entries = s->entries();
    auto it = entries.find(key.toStdString());
    if (it == entries.end() || !it->is_boolean())
        co_return defaultValue;
    co_return it->get<bool>();
}

QCoro::Task<bool> StorageUtil::remove(QString key)
{
    QPointer<Store> s = store();
    co_await s->ensureOpen();
    s->entries().erase(key.toStdString());
    co_return co_await s->persist();
}

QCoro::Task<> StorageUtil::flush()
{
    QPointer<Store> s = storeSlot();
    if (s)
        co_await s->flush();
}

void StorageUtil::closeStore()
{
    QPointer<Store> &slot = storeSlot();
    if (slot) {
        Store *old = slot;
        slot = nullptr;
        old->worker().waitForDone();
        delete old;
    }
}

#include "storage_util.moc"
