#pragma once

// The preferences of `app`: small persistent values (the settings text, window geometries, the
// Trakt login, one-time migration flags, a few view choices) kept as one JSON object in the file
// "shared_preferences.json" of the application-support folder.
//
// The first call of a run opens the store: it loads the file whole and, when that works, copies it
// to "shared_preferences.backup.json" before anything is written (on the worker, after the first
// reads have their answer: the window's first showing waits for a read), so the backup always holds
// the file as the last good run found it. When the file cannot be loaded it is replaced by the backup
// and loaded again. When the backup is unreadable too, both files are moved aside (renamed with the
// suffix ".unreadable-<time>") and the store starts empty, so that the program still starts and
// nothing is lost for good.
//
// Every call is a coroutine of the UI thread. Reads answer from memory; each write updates memory at
// once and then rewrites the file atomically on a background worker, writes in call order. A
// caller that arrives while the store is being opened waits for that same open.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

class StorageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class StorageUtil
{
public:
    static constexpr const char *fileName = "shared_preferences.json";
    static constexpr const char *backupFileName = "shared_preferences.backup.json";

    // The folder of both files (the application-support folder). Set once at start-up, before the
    // first call; without it the store uses the standard application data folder.
    static void setDirectory(const QString &dir);
    static QString directory();

    // Results are the store's success flag: false when the file could not be written (the value is
    // still held in memory for the rest of the run).
    static QCoro::Task<bool> putString(QString key, QString value);
    static QCoro::Task<std::optional<QString>> getString(QString key);
    // The stored value as its JSON text, whatever its kind (a value written into the file by hand
    // may be of another kind than the program writes); nothing when the key is absent.
    static QCoro::Task<std::optional<QByteArray>> getJsonText(QString key);
    static QCoro::Task<bool> putBool(QString key, bool value);
    // The stored boolean, else `defaultValue`. A key holding another kind of value counts as absent.
    static QCoro::Task<std::optional<bool>> getBool(QString key, std::optional<bool> defaultValue = std::nullopt);
    static QCoro::Task<bool> remove(QString key);

    // Completes once every write issued so far (also by callers still waiting for the open) has
    // reached the file.
    static QCoro::Task<> flush();

    // Forgets the open store (pending writes still complete); the next call opens the file again as
    // a new run would. For tests and for a restart of the settings.
    static void closeStore();
};
