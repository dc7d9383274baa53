#pragma once
// Column forms of the table emby_servers: the list converters, the protected secret columns and
// the mapping between a row and an EmbyServer.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "models/local/emby_server.h"

// Each converter turns a list field into the compact JSON text of an array and back; a text that
// does not decode to an array of the right elements reads as the empty list.
struct StringListConverter
{
    static QString toSql(const QStringList &value) { return EmbyServer::stringListToText(value); }
    static QStringList fromSql(const QString &text) { return EmbyServer::stringListFromText(text); }
};
struct ViewSortListConverter
{
    static QString toSql(const QList<ViewSortData> &value) { return EmbyServer::viewSortListToText(value); }
    static QList<ViewSortData> fromSql(const QString &text) { return EmbyServer::viewSortListFromText(text); }
};
struct ViewFilterListConverter
{
    static QString toSql(const QList<ViewFilterData> &value) { return EmbyServer::viewFilterListToText(value); }
    static QList<ViewFilterData> fromSql(const QString &text) { return EmbyServer::viewFilterListFromText(text); }
};
struct ServerRoutingListConverter
{
    static QString toSql(const QList<ServerRouting> &value) { return EmbyServer::serverRoutingListToText(value); }
    static QList<ServerRouting> fromSql(const QString &text) { return EmbyServer::serverRoutingListFromText(text); }
};
struct ViewCoverTypeConverter
{
    static QString toSql(const QList<ViewCoverTypeData> &value) { return EmbyServer::viewCoverTypeListToText(value); }
    static QList<ViewCoverTypeData> fromSql(const QString &text) { return EmbyServer::viewCoverTypeListFromText(text); }
};

namespace server_rows {

// Every column of the table, in declared order.
QStringList columnNames();

// The columns whose values are secrets (the password and the login with its access token).
bool isProtectedColumn(const QString &column);

// The secret as it is stored: protected with the user's data protection.
QString protectSecret(const QString &plain);
// The secret read back: a value stored in plain form by an earlier version reads as it is; a
// protected value that no longer opens, or the mark "asked again", reads as the empty text (it is
// never sent as a secret) and sets `unreadable`.
QString readSecret(const QString &stored, bool *unreadable = nullptr);
// The stored form of a secret column under the key protect() uses now (see data_protection.h): a
// value the key opens and the mark "asked again" as they are, a plain value of an earlier version
// protected, any other protected value replaced by the mark.
QString underTheKey(const QString &stored);
// False for a protected value that does not open (its key is lost or it is damaged).
bool secretIsReadable(const QString &stored);

// The password of an address's "user:password@" (a proxy in front of the server that asks for
// one) is a secret as the others are: stored protected, percent-encoded in its place so that the
// address stays an address; everything else of the address stays as typed. An address without
// one is stored as it is.
QString addressForStorage(const QString &address);
// The address read back: a protected password opened; one that no longer opens is left out (the
// user name stays); a password stored in plain form by an earlier version reads as it is.
QString addressFromStorage(const QString &stored);
// The stored address under the key protect() uses now (see underTheKey).
QString addressUnderTheKey(const QString &stored);
// The same for every address of a stored list of alternative addresses (its JSON text).
QString routingsForStorage(const QString &text);
QString routingsFromStorage(const QString &text);
QString routingsUnderTheKey(const QString &text);

// The row of a record as stored: EmbyServer::toColumns with the secrets protected.
QList<EmbyServer::Column> toRow(const EmbyServer &server);

// Tests the row before an insert: every column that must be given is present and, where the
// column allows no null, not null. Throws SqlError naming each faulty field.
void validateInsert(const QList<EmbyServer::Column> &row);

// A record from a row read by column name. Throws DatabaseContentError when a column that must
// hold a value is null or missing.
EmbyServer fromRow(const QHash<QString, QVariant> &row);

// The field name of a column ("server_name" -> "serverName").
QString fieldName(const QString &column);

}   // namespace server_rows
