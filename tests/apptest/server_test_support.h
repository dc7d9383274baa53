/*
 * Runs server-layer coroutines to their end and gives them a private place to work in. run and
 * runVoid wait on capture and captureVoid, which keep either the value or the exception in a
 * Result, so a failed call reaches the test as data. Environment::setUp points process-wide
 * settings at a temporary folder that is deleted with the object, so the object has to outlive
 * their use. addServer and removeAllServers change the stored servers first and reload the cubit's
 * list after.
 */
#pragma once
// Shared set-up of the server API and server list tests: a private application folder with its
// own database file and preferences, the test identity, no system proxy, and helpers that run a
// coroutine to its end and keep its exception.

#include <QDir>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

#include "common/app.h"
#include "common/cache/response_cache_manager.h"
#include "common/db/app_database.h"
#include "common/global/storage_util.h"
#include "common/network/http_types.h"
#include "common/network/http_util.h"
#include "common/network/network_context.h"
#include "common/network/repository.h"
#include "common/state/emby_server_cubit.h"
#include "models/local/data_protection.h"

namespace server_test {

// capture fills either `value` or `error`. A Result nobody filled has neither: ok() is false, and
// httpError() and errorText() answer as if no error had come.
template <class T>
struct Result
{
    std::optional<T> value;
    std::exception_ptr error;

    bool ok() const { return value.has_value(); }
    // The HTTP error record when the call failed with one.
    std::optional<HttpError> httpError() const
    {
        if (!error)
            return std::nullopt;
        // An exception_ptr can be looked into only by throwing it again and letting the handlers
        // pick the type. Another kind of exception also gives nullopt, so nullopt alone does not
        // mean success.
        try {
            std::rethrow_exception(error);
        } catch (const HttpError &e) {
            return e;
        } catch (...) {
            return std::nullopt;
        }
    }
    QString errorText() const
    {
        if (!error)
            return {};
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
            return QStringLiteral("unknown");
        }
    }
};

template <class T>
QCoro::Task<Result<T>> capture(QCoro::Task<T> task)
{
    Result<T> r;
    try {
        r.value = co_await std::move(task);
    } catch (...) {
        r.error = std::current_exception();
    }
    co_return r;
}

// A void task has no value to keep, so `true` marks one that ended without an exception, and ok()
// means the same as it does for capture.
inline QCoro::Task<Result<bool>> captureVoid(QCoro::Task<void> task)
{
    Result<bool> r;
    try {
        co_await std::move(task);
        r.value = true;
    } catch (...) {
        r.error = std::current_exception();
    }
    co_return r;
}

// Blocks the caller in a nested event loop, so the sockets and timers the task awaits go on
// working.
template <class T>
Result<T> run(QCoro::Task<T> task)
{
    return QCoro::waitFor(capture(std::move(task)));
}

inline Result<bool> runVoid(QCoro::Task<void> task)
{
    return QCoro::waitFor(captureVoid(std::move(task)));
}

// Everything the server layer needs, in a folder of its own.
class Environment
{
public:
    bool setUp()
    {
        // Fails before any process-wide setting has been touched.
        if (!_dir.isValid())
            return false;
        const QString support = _dir.filePath(QStringLiteral("support"));
        QDir().mkpath(support);
        QDir().mkpath(_dir.filePath(QStringLiteral("tmp")));
        App::setForTesting(PackageInfo{QStringLiteral("Zelvo"), QStringLiteral("zelvo"), QStringLiteral("1.2.3"),
                                       QStringLiteral("7")},
                           WindowsDeviceInfo{QStringLiteral("TestPC"), QStringLiteral("lab-9"),
                                             QStringLiteral("machine-1")},
                           _dir.filePath(QStringLiteral("tmp")), support);
        network_context::setIdentity({QStringLiteral("TestPC"), QStringLiteral("device-42"), QStringLiteral("1.2.3"),
                                      QStringLiteral("lab-9")});
        network_context::setApplicationSupportDir(support);
        HttpUtil::setProxyLookup([](const QUrl &) { return QList<QNetworkProxy>(); });
        DataProtection::setKeyDirectory(_dir.filePath(QStringLiteral("keys")));
        StorageUtil::setDirectory(support);
        ResponseCacheManager::init();
        AppDatabase::setInstance(std::make_unique<AppDatabase>(support, _dir.filePath(QStringLiteral("tmp"))));
        return true;
    }

    QString path() const { return _dir.path(); }

private:
    QTemporaryDir _dir;
};

// The id is not set here; the record that addServer returns has the stored one.
inline EmbyServer server(const QString &url, const QString &token = QStringLiteral("tok-emby"),
                         bool isJellyfin = false, qint64 order = 0)
{
    EmbyServer::Fields f;
    f.serverName = QStringLiteral("Server at ") + url;
    f.serverUrl = url;
    f.username = QStringLiteral("carol");
    f.password = QStringLiteral("pw-carol");
    f.authenticateJson =
        QStringLiteral(R"({"User":{"Name":"carol","Id":"u-carol"},"AccessToken":"%1"})").arg(token);
    f.isJellyfin = isJellyfin;
    f.orderIndex = order;
    return EmbyServer(f);
}

// Stores the server and reloads the list; gives the stored record (with its id).
inline EmbyServer addServer(const EmbyServer &record)
{
    const Result<qint64> id = run(Repository::saveServer(record));
    // qFatal ends the program, so `id` holds a value when it is dereferenced below.
    if (!id.ok())
        qFatal("saving a server failed: %s", qPrintable(id.errorText()));
    runVoid(EmbyServerCubit::instance().getServerList());
    return embyServerById(*id.value);
}

inline void removeAllServers()
{
    runVoid(Repository::replaceServers({}));
    runVoid(EmbyServerCubit::instance().getServerList());
}

}   // namespace server_test
