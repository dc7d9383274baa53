#pragma once
// The application's SQLite database "zelvo_database.sqlite": one table, emby_servers, with one row
// per saved server. The connection is opened lazily, at the first statement, on a worker thread of
// its own; statements are queued to it one at a time in the order sent and complete on the caller's
// thread. Every value reaches SQLite as a bound parameter.

#include <QList>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

#include "common/db/sqlite_connection.h"
#include "common/global/explained_error.h"
#include "models/local/emby_server.h"

// What the file holds is not what this version reads, although SQLite reads the file: the table
// or one of its columns is missing (renamed, dropped), or a row holds no value where one is
// required. Thrown on the database's worker; callers receive it as a DatabaseFileError.
class DatabaseContentError : public SqlError
{
public:
    enum class Kind { Layout,
                      Row };
    // `detail` says what was found in a few words ("the column \"server_url\" is missing").
    DatabaseContentError(Kind kind, QString detail);
    Kind kind() const { return _kind; }
    const QString &detail() const { return _detail; }

private:
    Kind _kind;
    QString _detail;
};

// The database file cannot be used: it is damaged (not an SQLite database, or its pages do not
// read), it cannot be opened, or what it holds is not what this version reads (see
// DatabaseContentError). The text is SQLite's, or what was found; the explanation names the file
// and its folder. The file itself is never touched.
class DatabaseFileError : public SqlError, public ExplainedError
{
public:
    enum class Reason { Damaged,
                        CannotOpen,
                        Layout,
                        Row };
    DatabaseFileError(const SqlError &cause, QString path);
    DatabaseFileError(const DatabaseContentError &cause, QString path);
    const QString &path() const { return _path; }
    Reason reason() const { return _reason; }
    bool isDamaged() const { return _reason == Reason::Damaged; }
    QString explanation() const override;

    // `error` as a DatabaseFileError when SQLite's code, or what the file holds, says the file is
    // at fault, else as it is.
    static std::exception_ptr fromFailure(std::exception_ptr error, const QString &path);

private:
    QString _path;
    Reason _reason = Reason::CannotOpen;
    QString _detail;
};

class AppDatabase
{
public:
    static constexpr int schemaVersion = 7;
    static constexpr const char *fileName = "zelvo_database.sqlite";
    static constexpr const char *tableName = "emby_servers";

    // A database whose file lies in `directory` (none: the application-support folder, read at
    // the first statement); `temporaryDirectory` becomes SQLite's folder for temporary files
    // (none: the application's temporary folder). Nothing is opened here.
    explicit AppDatabase(std::optional<QString> directory = std::nullopt,
                         std::optional<QString> temporaryDirectory = std::nullopt);
    ~AppDatabase();

    // Start-up: creates the single instance with a lazy connection.
    static void init();
    static AppDatabase *instance();
    // Tests: replaces the single instance (none removes it).
    static void setInstance(std::unique_ptr<AppDatabase> database);

    // The full path of the database file.
    QString path() const;

    // Inserts the record's row, or updates every column of the row with the same id. Gives the
    // row's id (the new one after an insert).
    QCoro::Task<qint64> insertOrUpdate(EmbyServer server);
    // Every row as a record, in the table's natural order.
    QCoro::Task<QList<EmbyServer>> selectAll();
    QCoro::Task<void> deleteServer(qint64 id);
    // Deletes every row and inserts the given records, all or nothing: when any insert fails the
    // old rows stay.
    QCoro::Task<void> replaceAll(QList<EmbyServer> servers);

    // Brings the stored password and login of every row under the key protect() uses now (see
    // data_protection.h and server_rows::underTheKey). Gives the number of rows changed.
    QCoro::Task<int> bringSecretsUnderTheKey();

    QCoro::Task<bool> hasColumn(QString column);
    QCoro::Task<int> userVersion();
    // Runs SQL without parameters on the connection (maintenance and tests).
    QCoro::Task<void> execute(QString sql);

    // Runs `body(connection)` on the worker after the database was opened and brought to the
    // current schema; its result or exception comes back to the caller.
    template <class F>
    auto run(F body) -> QCoro::Task<std::invoke_result_t<F, SqliteConnection &>>;

    // Worker-side pieces, public for the tests of the schema upgrade.
    static void migrate(SqliteConnection &connection, int from);
    static bool hasColumn(SqliteConnection &connection, const QString &column);
    static void createTable(SqliteConnection &connection);
    // Throws DatabaseContentError when the table or one of the columns this version reads and
    // writes is missing.
    static void checkLayout(SqliteConnection &connection);

private:
    void _ensureOpen();

    std::optional<QString> _directory;
    std::optional<QString> _temporaryDirectory;
    QThreadPool _worker;
    SqliteConnection _connection;   // touched only on the worker
};

template <class F>
auto AppDatabase::run(F body) -> QCoro::Task<std::invoke_result_t<F, SqliteConnection &>>
{
    using R = std::invoke_result_t<F, SqliteConnection &>;
    struct Outcome
    {
        std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> value{};
        std::exception_ptr error;
    };
    QFuture<Outcome> future = QtConcurrent::run(&_worker, [this, body = std::move(body)]() mutable {
        Outcome outcome;
        try {
            _ensureOpen();
            if constexpr (std::is_void_v<R>) {
                body(_connection);
                outcome.value = true;
            } else {
                outcome.value = body(_connection);
            }
        } catch (...) {
            outcome.error = DatabaseFileError::fromFailure(std::current_exception(), path());
        }
        return outcome;
    });
    Outcome outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<R>)
        co_return std::move(*outcome.value);
}
