#include "common/db/app_database.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>

#include "common/app.h"
#include "common/db/database.h"
#include "failuretexts/texts.h"

namespace {
std::unique_ptr<AppDatabase> &singleton()
{
    static std::unique_ptr<AppDatabase> database;
    return database;
}

QString quoted(const QString &name)
{
    QString text = name;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

const char *const kCreateTable =
    "CREATE TABLE IF NOT EXISTS \"emby_servers\" ("
    "\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    "\"display_name\" TEXT NULL, "
    "\"server_name\" TEXT NOT NULL, "
    "\"server_url\" TEXT NOT NULL, "
    "\"authenticate_json\" TEXT NOT NULL, "
    "\"username\" TEXT NOT NULL, "
    "\"password\" TEXT NOT NULL, "
    "\"order_index\" INTEGER NOT NULL, "
    "\"hide_username\" INTEGER NOT NULL CHECK (\"hide_username\" IN (0, 1)), "
    "\"icon_url\" TEXT NULL, "
    "\"hide_library_list\" TEXT NOT NULL, "
    "\"library_order_index_list\" TEXT NOT NULL, "
    "\"avatar_tag\" TEXT NULL, "
    "\"view_sort_list\" TEXT NOT NULL, "
    "\"view_filter_list\" TEXT NOT NULL, "
    "\"selected_server_routing_id\" TEXT NOT NULL, "
    "\"server_routing_list\" TEXT NOT NULL, "
    "\"hide_federated\" INTEGER NOT NULL CHECK (\"hide_federated\" IN (0, 1)), "
    "\"is_jellyfin\" INTEGER NOT NULL CHECK (\"is_jellyfin\" IN (0, 1)), "
    "\"last_watched_date\" INTEGER NULL, "
    "\"main_routing_name\" TEXT NOT NULL, "
    "\"is_active\" INTEGER NOT NULL CHECK (\"is_active\" IN (0, 1)), "
    "\"is_private\" INTEGER NOT NULL CHECK (\"is_private\" IN (0, 1)), "
    "\"remark\" TEXT NOT NULL, "
    "\"view_cover_type_list\" TEXT NOT NULL, "
    "\"strm_direct_link_play\" INTEGER NOT NULL CHECK (\"strm_direct_link_play\" IN (0, 1)), "
    "\"enable_failover\" INTEGER NOT NULL DEFAULT 0 CHECK (\"enable_failover\" IN (0, 1)));";

struct UpgradeStep
{
    int version;
    const char *column;
    const char *statement;
};

// The defaults give rows of an older file: active, not private, no remark, no saved cover kinds,
// no strm direct link, no failover.
const UpgradeStep kUpgrades[] = {
    {2, "is_active", "ALTER TABLE \"emby_servers\" ADD COLUMN \"is_active\" BOOLEAN NOT NULL DEFAULT 1;"},
    {3, "is_private", "ALTER TABLE \"emby_servers\" ADD COLUMN \"is_private\" BOOLEAN NOT NULL DEFAULT 0;"},
    {4, "remark", "ALTER TABLE \"emby_servers\" ADD COLUMN \"remark\" TEXT NOT NULL DEFAULT \"\";"},
    {5, "view_cover_type_list",
     "ALTER TABLE \"emby_servers\" ADD COLUMN \"view_cover_type_list\" TEXT NOT NULL DEFAULT \"[]\";"},
    {6, "strm_direct_link_play",
     "ALTER TABLE \"emby_servers\" ADD COLUMN \"strm_direct_link_play\" BOOLEAN NOT NULL DEFAULT 0;"},
    {7, "enable_failover",
     "ALTER TABLE \"emby_servers\" ADD COLUMN \"enable_failover\" BOOLEAN NOT NULL DEFAULT 0;"},
};

// A secret stored protected under a key that is lost reads as the empty text. Writing the record
// back (a changed order, a failed login check, any setting of the server) must not turn that
// empty text into the stored value: the secret opens again once the key is back. Only a new
// secret (a new login, a new password) replaces it.
void keepUnreadableSecrets(SqliteConnection &connection, qint64 id, QList<EmbyServer::Column> &row)
{
    QStringList emptied;
    for (const EmbyServer::Column &c : row) {
        if (server_rows::isProtectedColumn(c.first) && c.second.toString().isEmpty())
            emptied << c.first;
    }
    if (emptied.isEmpty())
        return;
    QStringList names;
    for (const QString &name : emptied)
        names << quoted(name);
    const QList<QVariantList> stored = connection.query(
        QStringLiteral("SELECT %1 FROM \"emby_servers\" WHERE \"id\" = ?").arg(names.join(QStringLiteral(", "))),
        {QVariant(id)});
    if (stored.isEmpty())
        return;
    for (EmbyServer::Column &c : row) {
        const qsizetype at = emptied.indexOf(c.first);
        if (at < 0)
            continue;
        const QString old = stored.first().value(at).toString();
        if (!old.isEmpty() && !server_rows::secretIsReadable(old))
            c.second = old;
    }
}

qint64 writeRow(SqliteConnection &connection, const EmbyServer &server)
{
    QList<EmbyServer::Column> row = server_rows::toRow(server);
    server_rows::validateInsert(row);
    if (server.id())
        keepUnreadableSecrets(connection, *server.id(), row);
    QStringList names;
    QStringList marks;
    QStringList updates;
    QVariantList values;
    bool hasId = false;
    for (const EmbyServer::Column &c : row) {
        names << quoted(c.first);
        marks << QStringLiteral("?");
        values << c.second;
        if (c.first == QLatin1String("id"))
            hasId = true;
        else
            updates << quoted(c.first) + QStringLiteral(" = excluded.") + quoted(c.first);
    }
    QString sql = QStringLiteral("INSERT INTO \"emby_servers\" (%1) VALUES (%2)")
                      .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (hasId)
        sql += QStringLiteral(" ON CONFLICT(\"id\") DO UPDATE SET ") + updates.join(QStringLiteral(", "));
    connection.query(sql, values);
    return hasId ? *server.id() : connection.lastInsertRowId();
}
}   // namespace

namespace {
bool fileIsDamaged(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool fileCannotBeOpened(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CANTOPEN || primary == SQLITE_PERM || primary == SQLITE_AUTH;
}
}   // namespace

DatabaseContentError::DatabaseContentError(Kind kind, QString detail)
    : SqlError(QStringLiteral("emby_servers: ") + detail), _kind(kind), _detail(std::move(detail))
{
}

DatabaseFileError::DatabaseFileError(const SqlError &cause, QString path)
    : SqlError(QString::fromUtf8(cause.what()), cause.code()),
      _path(std::move(path)),
      _reason(fileIsDamaged(cause.code()) ? Reason::Damaged : Reason::CannotOpen)
{
}

DatabaseFileError::DatabaseFileError(const DatabaseContentError &cause, QString path)
    : SqlError(QString::fromUtf8(cause.what()), cause.code()),
      _path(std::move(path)),
      _reason(cause.kind() == DatabaseContentError::Kind::Layout ? Reason::Layout : Reason::Row),
      _detail(cause.detail())
{
}

QString DatabaseFileError::explanation() const
{
    const QFileInfo file(_path);
    const QString name = file.fileName();
    const QString folder = QDir::toNativeSeparators(file.absolutePath());
    switch (_reason) {
    case Reason::Damaged:
        return failuretexts::databaseDamaged(name, folder);
    case Reason::Layout:
        return failuretexts::databaseLayout(name, folder, _detail);
    case Reason::Row:
        return failuretexts::databaseRow(name, folder, _detail);
    case Reason::CannotOpen:
        break;
    }
    return failuretexts::databaseCannotOpen(name, folder);
}

std::exception_ptr DatabaseFileError::fromFailure(std::exception_ptr error, const QString &path)
{
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseFileError &) {
        return error;
    } catch (const DatabaseContentError &content) {
        return std::make_exception_ptr(DatabaseFileError(content, path));
    } catch (const SqlError &sql) {
        if (fileIsDamaged(sql.code()) || fileCannotBeOpened(sql.code()))
            return std::make_exception_ptr(DatabaseFileError(sql, path));
    } catch (...) {
    }
    return error;
}

AppDatabase::AppDatabase(std::optional<QString> directory, std::optional<QString> temporaryDirectory)
    : _directory(std::move(directory)), _temporaryDirectory(std::move(temporaryDirectory))
{
    _worker.setMaxThreadCount(1);
    _worker.setExpiryTimeout(-1);
}

AppDatabase::~AppDatabase()
{
    _worker.waitForDone();
    // The connection belongs to the worker; with the worker idle it may be closed here.
    _connection.close();
}

void AppDatabase::init()
{
    if (!singleton())
        singleton() = std::make_unique<AppDatabase>();
}

AppDatabase *AppDatabase::instance()
{
    return singleton().get();
}

void AppDatabase::setInstance(std::unique_ptr<AppDatabase> database)
{
    singleton() = std::move(database);
}

QString AppDatabase::path() const
{
    const QString dir = _directory ? *_directory : App::applicationSupportDirectory();
    return QDir(dir).filePath(QString::fromLatin1(fileName));
}

void AppDatabase::_ensureOpen()
{
    if (_connection.isOpen())
        return;
    const QString file = path();
    QDir().mkpath(QFileInfo(file).absolutePath());
    _connection.open(file);
    try {
        const QString temp = _temporaryDirectory ? *_temporaryDirectory : App::temporaryDirectory();
        if (!temp.isEmpty()) {
            QString literal = temp;
            literal.replace(QLatin1Char('\''), QStringLiteral("''"));
            try {
                _connection.exec(QStringLiteral("PRAGMA temp_store_directory = '%1'").arg(literal));
            } catch (const SqlError &) {
                // An unusable folder leaves SQLite's own choice in place.
            }
        }
        const int version = _connection.userVersion();
        if (version != schemaVersion) {
            inTransaction(_connection, [&] {
                if (version == 0)
                    createTable(_connection);
                else if (version < schemaVersion)
                    migrate(_connection, version);
                if (version < schemaVersion)
                    _connection.setUserVersion(schemaVersion);
            });
        }
        checkLayout(_connection);
    } catch (...) {
        // The next statement tries again from a clean state.
        _connection.close();
        throw;
    }
}

void AppDatabase::createTable(SqliteConnection &connection)
{
    connection.exec(QString::fromLatin1(kCreateTable));
}

void AppDatabase::migrate(SqliteConnection &connection, int from)
{
    for (const UpgradeStep &step : kUpgrades) {
        if (from < step.version && !hasColumn(connection, QString::fromLatin1(step.column)))
            connection.exec(QString::fromLatin1(step.statement));
    }
}

void AppDatabase::checkLayout(SqliteConnection &connection)
{
    const QList<QVariantList> rows =
        connection.query(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(QString::fromLatin1(tableName))));
    if (rows.isEmpty())
        throw DatabaseContentError(DatabaseContentError::Kind::Layout,
                                   QStringLiteral("the table \"%1\" is missing").arg(QString::fromLatin1(tableName)));
    QStringList present;
    for (const QVariantList &row : rows)
        present << row.value(1).toString();
    QStringList missing;
    for (const QString &column : server_rows::columnNames()) {
        if (!present.contains(column))
            missing << QLatin1Char('"') + column + QLatin1Char('"');
    }
    if (missing.size() == 1)
        throw DatabaseContentError(DatabaseContentError::Kind::Layout,
                                   QStringLiteral("the column %1 is missing").arg(missing.first()));
    if (!missing.isEmpty())
        throw DatabaseContentError(DatabaseContentError::Kind::Layout,
                                   QStringLiteral("the columns %1 are missing").arg(missing.join(QStringLiteral(", "))));
}

bool AppDatabase::hasColumn(SqliteConnection &connection, const QString &column)
{
    const QList<QVariantList> rows =
        connection.query(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(QString::fromLatin1(tableName))));
    // table_info rows: cid, name, type, notnull, dflt_value, pk
    for (const QVariantList &row : rows) {
        if (row.value(1).toString() == column)
            return true;
    }
    return false;
}

// Each call names its task before awaiting it: g++ 12 mishandles temporaries (here the lambdas)
// that live inside a co_await expression.

QCoro::Task<qint64> AppDatabase::insertOrUpdate(EmbyServer server)
{
    auto writing = run([server = std::move(server)](SqliteConnection &c) { return writeRow(c, server); });
    co_return co_await std::move(writing);
}

QCoro::Task<QList<EmbyServer>> AppDatabase::selectAll()
{
    auto reading = run([](SqliteConnection &c) {
        SqliteStatement statement(c.handle(), QStringLiteral("SELECT * FROM \"emby_servers\""));
        QList<EmbyServer> servers;
        while (statement.step()) {
            QHash<QString, QVariant> row;
            for (int i = 0; i < statement.columnCount(); ++i)
                row.insert(statement.columnName(i), statement.value(i));
            try {
                servers.append(server_rows::fromRow(row));
            } catch (const DatabaseContentError &fault) {
                // Which row: its id, else its place among the rows.
                const QVariant id = row.value(QStringLiteral("id"));
                const QString which = id.isValid() && !id.isNull()
                    ? QStringLiteral("the server with id %1").arg(id.toLongLong())
                    : QStringLiteral("server number %1").arg(servers.size() + 1);
                throw DatabaseContentError(DatabaseContentError::Kind::Row, which + QStringLiteral(": ") + fault.detail());
            }
        }
        return servers;
    });
    co_return co_await std::move(reading);
}

QCoro::Task<void> AppDatabase::deleteServer(qint64 id)
{
    auto deleting = run([id](SqliteConnection &c) {
        c.query(QStringLiteral("DELETE FROM \"emby_servers\" WHERE \"id\" = ?"), {QVariant(id)});
    });
    co_await std::move(deleting);
}

QCoro::Task<void> AppDatabase::replaceAll(QList<EmbyServer> servers)
{
    auto replacing = run([servers = std::move(servers)](SqliteConnection &c) {
        inTransaction(c, [&] {
            c.exec(QStringLiteral("DELETE FROM \"emby_servers\""));
            for (const EmbyServer &server : servers)
                writeRow(c, server);
        });
    });
    co_await std::move(replacing);
}

QCoro::Task<int> AppDatabase::bringSecretsUnderTheKey()
{
    auto bringing = run([](SqliteConnection &c) {
        int changed = 0;
        inTransaction(c, [&] {
            const QList<QVariantList> rows = c.query(
                QStringLiteral("SELECT \"id\", \"password\", \"authenticate_json\", \"server_url\", "
                               "\"server_routing_list\" FROM \"emby_servers\""));
            for (const QVariantList &row : rows) {
                const QString password = row.value(1).toString();
                const QString login = row.value(2).toString();
                const QString url = row.value(3).toString();
                const QString routings = row.value(4).toString();
                const QString newPassword = server_rows::underTheKey(password);
                const QString newLogin = server_rows::underTheKey(login);
                const QString newUrl = server_rows::addressUnderTheKey(url);
                const QString newRoutings = server_rows::routingsUnderTheKey(routings);
                if (newPassword == password && newLogin == login && newUrl == url && newRoutings == routings)
                    continue;
                c.query(QStringLiteral("UPDATE \"emby_servers\" SET \"password\" = ?, \"authenticate_json\" = ?, "
                                       "\"server_url\" = ?, \"server_routing_list\" = ? WHERE \"id\" = ?"),
                        {QVariant(newPassword), QVariant(newLogin), QVariant(newUrl), QVariant(newRoutings), row.value(0)});
                ++changed;
            }
        });
        return changed;
    });
    co_return co_await std::move(bringing);
}

QCoro::Task<bool> AppDatabase::hasColumn(QString column)
{
    auto asking = run([column](SqliteConnection &c) { return hasColumn(c, column); });
    co_return co_await std::move(asking);
}

QCoro::Task<int> AppDatabase::userVersion()
{
    auto asking = run([](SqliteConnection &c) { return c.userVersion(); });
    co_return co_await std::move(asking);
}

QCoro::Task<void> AppDatabase::execute(QString sql)
{
    auto executing = run([sql](SqliteConnection &c) { c.exec(sql); });
    co_await std::move(executing);
}
