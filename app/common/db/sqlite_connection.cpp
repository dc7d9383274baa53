/*
 * Runs SQL through the SQLite C API and turns its failures into SqlError. query() takes the whole
 * path: prepare on the connection's handle, bind, step until no row is left, copy each column out
 * as a QVariant. exec() hands its text straight to SQLite and drops result rows. Both need the
 * handle that open() sets and close() clears, and throw without one.
 */
#include "common/db/sqlite_connection.h"

#include <sqlite3.h>

namespace {
QString lastError(sqlite3 *db)
{
    // SQLite keeps the message of the latest call on a connection, so read it before making
    // another.
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("no database connection");
}
}   // namespace

SqliteStatement::SqliteStatement(sqlite3 *db, const QString &sql)
    : _db(db)
{
    if (!db)
        throw SqlError(QStringLiteral("no database connection"));
    const QByteArray text = sql.toUtf8();
    // Only the first statement of the text is compiled. On an error SQLite leaves _stmt null, so
    // the throw leaks nothing although the destructor does not run.
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &_stmt, nullptr);
    if (rc != SQLITE_OK)
        throw SqlError(QStringLiteral("SQL prepare failed: %1").arg(lastError(db)), rc);
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(_stmt);
}

void SqliteStatement::bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    // In Qt 6 a QVariant holding a null QString is not null itself: it reaches the text case and
    // is stored as empty text, not as NULL.
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(_stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes at once, as the local buffer is gone
            // before step() runs.
            rc = sqlite3_bind_blob64(_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(_stmt, index, text.constData(), sqlite3_uint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        throw SqlError(QStringLiteral("SQL bind failed: %1").arg(lastError(_db)), rc);
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw SqlError(QStringLiteral("SQL statement failed: %1").arg(lastError(_db)), rc);
}

void SqliteStatement::reset()
{
    sqlite3_reset(_stmt);
    // A reset alone keeps the old bindings; after this, a parameter that is not bound again is
    // NULL.
    sqlite3_clear_bindings(_stmt);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(_stmt);
}

QString SqliteStatement::columnName(int index) const
{
    return QString::fromUtf8(sqlite3_column_name(_stmt, index));
}

QVariant SqliteStatement::value(int index) const
{
    switch (sqlite3_column_type(_stmt, index)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(_stmt, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(_stmt, index));
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(_stmt, index));
        return QVariant(QByteArray(data, sqlite3_column_bytes(_stmt, index)));
    }
    default: {
        // Fetched before its length, so that the length counts the UTF-8 form. The pointer dies
        // with the next step, hence the copy.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(_stmt, index));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(_stmt, index)));
    }
    }
}

SqliteConnection::~SqliteConnection()
{
    close();
}

void SqliteConnection::open(const QString &path)
{
    close();
    const QByteArray name = path.toUtf8();
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                   nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still give a handle, which holds the message and must be closed; _db
        // stays null.
        const QString message = lastError(db);
        sqlite3_close(db);
        throw SqlError(QStringLiteral("Cannot open database: %1").arg(message), rc);
    }
    // Errors then carry the detailed code: a broken UNIQUE constraint gives 2067 instead of 19,
    // and 2067 & 0xff is 19 again.
    sqlite3_extended_result_codes(db, 1);
    _db = db;
}

void SqliteConnection::close()
{
    if (_db) {
        // If a statement is still alive, SQLite keeps the connection until that statement is
        // finalized.
        sqlite3_close_v2(_db);
        _db = nullptr;
    }
}

void SqliteConnection::exec(const QString &sql)
{
    char *message = nullptr;
    // The text may hold several statements; those before a failing one stay done unless a
    // transaction is rolled back.
    const int rc = sqlite3_exec(_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = message ? QString::fromUtf8(message) : lastError(_db);
        sqlite3_free(message);
        throw SqlError(QStringLiteral("SQL failed: %1").arg(text), rc);
    }
}

QList<QVariantList> SqliteConnection::query(const QString &sql, const QVariantList &params)
{
    SqliteStatement statement(_db, sql);
    // SQLite counts parameters from 1. A placeholder without a value stays NULL; a value without a
    // placeholder makes bind() throw.
    for (int i = 0; i < params.size(); ++i)
        statement.bind(i + 1, params.at(i));
    QList<QVariantList> rows;
    while (statement.step()) {
        QVariantList row;
        for (int c = 0; c < statement.columnCount(); ++c)
            row.append(statement.value(c));
        rows.append(row);
    }
    return rows;
}

int SqliteConnection::userVersion()
{
    const QList<QVariantList> rows = query(QStringLiteral("PRAGMA user_version"));
    return rows.isEmpty() ? 0 : rows.first().value(0).toInt();
}

void SqliteConnection::setUserVersion(int version)
{
    exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

qint64 SqliteConnection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(_db);
}

int SqliteConnection::changes() const
{
    return sqlite3_changes(_db);
}
