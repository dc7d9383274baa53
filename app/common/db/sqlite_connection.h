#pragma once
// A thin layer over the SQLite C API: one connection, prepared statements with bound parameters,
// and errors as exceptions. Not thread-safe by itself: the server database uses one connection
// from its own worker thread only.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

class SqlError : public std::runtime_error
{
public:
    SqlError(const QString &message, int code = 0)
        : std::runtime_error(message.toStdString()), _code(code)
    {
    }
    int code() const { return _code; }

private:
    int _code;
};

class SqliteStatement
{
public:
    SqliteStatement(sqlite3 *db, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Binds by position, from 1. Null QVariant -> NULL, bool -> 0/1, integers, reals, byte arrays
    // as blobs, everything else as UTF-8 text.
    void bind(int index, const QVariant &value);
    // One step: true while a row is available.
    bool step();
    void reset();

    int columnCount() const;
    QString columnName(int index) const;
    // NULL -> null QVariant, INTEGER -> qint64, REAL -> double, TEXT -> QString, BLOB -> QByteArray.
    QVariant value(int index) const;

private:
    sqlite3 *_db;
    sqlite3_stmt *_stmt = nullptr;
};

class SqliteConnection
{
public:
    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // Opens or creates the file.
    void open(const QString &path);
    bool isOpen() const { return _db != nullptr; }
    void close();

    // Runs statements without parameters (schema changes, pragmas, transactions).
    void exec(const QString &sql);
    // Runs one statement with positional parameters; returns every result row.
    QList<QVariantList> query(const QString &sql, const QVariantList &params = {});

    int userVersion();
    void setUserVersion(int version);
    qint64 lastInsertRowId() const;
    int changes() const;

    sqlite3 *handle() const { return _db; }

private:
    sqlite3 *_db = nullptr;
};

// Runs a body inside BEGIN / COMMIT; any exception rolls the transaction back and is rethrown.
template <class F>
auto inTransaction(SqliteConnection &connection, F &&body) -> decltype(body())
{
    connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            connection.exec(QStringLiteral("COMMIT"));
        } else {
            auto result = body();
            connection.exec(QStringLiteral("COMMIT"));
            return result;
        }
    } catch (...) {
        try {
            connection.exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
}
