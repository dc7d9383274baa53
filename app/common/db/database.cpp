#include "common/db/database.h"

#include "common/db/app_database.h"
#include "common/db/sqlite_connection.h"
#include "models/local/data_protection.h"

#include "httprules/addressvalues.h"

#include <QUrl>

namespace server_rows {

namespace {
const QStringList kRequiredOnInsert{
    QStringLiteral("server_name"), QStringLiteral("server_url"), QStringLiteral("authenticate_json"),
    QStringLiteral("username"), QStringLiteral("password"), QStringLiteral("order_index"),
    QStringLiteral("hide_username"), QStringLiteral("selected_server_routing_id"),
    QStringLiteral("hide_federated"), QStringLiteral("is_jellyfin"), QStringLiteral("main_routing_name"),
    QStringLiteral("is_active"), QStringLiteral("is_private"), QStringLiteral("remark"),
    QStringLiteral("strm_direct_link_play")};

const QStringList kNullable{QStringLiteral("id"), QStringLiteral("display_name"), QStringLiteral("icon_url"),
                            QStringLiteral("avatar_tag"), QStringLiteral("last_watched_date")};

QVariant column(const QHash<QString, QVariant> &row, const QString &name)
{
    const QVariant value = row.value(name);
    if (!value.isValid() || value.isNull())
        throw DatabaseContentError(DatabaseContentError::Kind::Row,
                                   QStringLiteral("the column \"%1\" holds no value").arg(name));
    return value;
}

std::optional<QString> optionalText(const QHash<QString, QVariant> &row, const QString &name)
{
    const QVariant value = row.value(name);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

bool truth(const QHash<QString, QVariant> &row, const QString &name)
{
    return column(row, name).toLongLong() != 0;
}
}   // namespace

QString fieldName(const QString &columnName)
{
#define ZELVO_FIELD_OF_COLUMN(type, field, key, col) \
    if (columnName == QLatin1String(col))            \
        return QStringLiteral(key);
    ZELVO_EMBY_SERVER_FIELDS(ZELVO_FIELD_OF_COLUMN)
#undef ZELVO_FIELD_OF_COLUMN
    return columnName;
}

QStringList columnNames()
{
    QStringList names;
#define ZELVO_COLUMN_NAME(type, field, key, col) names << QStringLiteral(col);
    ZELVO_EMBY_SERVER_FIELDS(ZELVO_COLUMN_NAME)
#undef ZELVO_COLUMN_NAME
    return names;
}

bool isProtectedColumn(const QString &columnName)
{
    return columnName == QLatin1String("password") || columnName == QLatin1String("authenticate_json");
}

QString protectSecret(const QString &plain)
{
    return DataProtection::protect(plain);
}

QString readSecret(const QString &stored, bool *unreadable)
{
    const UnprotectResult result = DataProtection::unprotect(stored);
    if (unreadable)
        *unreadable = !result.isReadable();
    if (!result.isReadable())
        return QString();
    return result.value;
}

bool secretIsReadable(const QString &stored)
{
    return DataProtection::unprotect(stored).isReadable();
}

namespace {

// Where the password of "scheme://user:password@host..." lies in the text: its start and length;
// none without one.
std::optional<std::pair<qsizetype, qsizetype>> passwordSpan(const QString &address)
{
    const qsizetype schemeEnd = address.indexOf(QStringLiteral("://"));
    if (schemeEnd <= 0)
        return std::nullopt;
    const qsizetype start = schemeEnd + 3;
    qsizetype end = address.size();
    for (qsizetype i = start; i < address.size(); ++i) {
        const QChar c = address.at(i);
        if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#')) {
            end = i;
            break;
        }
    }
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'), end - 1);
    if (at < start)
        return std::nullopt;
    const qsizetype colon = address.indexOf(QLatin1Char(':'), start);
    if (colon < 0 || colon > at)
        return std::nullopt;
    return std::pair{colon + 1, at - colon - 1};
}

// The stored password as the text it is in the address (percent-decoded once).
QString storedPassword(const QString &address, std::pair<qsizetype, qsizetype> span)
{
    return QUrl::fromPercentEncoding(address.mid(span.first, span.second).toUtf8());
}

template <class Change>
QString withPassword(const QString &address, Change change)
{
    const auto span = passwordSpan(address);
    if (!span || span->second == 0)
        return address;
    const std::optional<QString> replaced = change(address.mid(span->first, span->second));
    if (!replaced)   // left out, with its ":"
        return address.left(span->first - 1) + address.mid(span->first + span->second);
    return address.left(span->first) + *replaced + address.mid(span->first + span->second);
}

template <class Change>
QString withRoutingAddresses(const QString &text, Change change)
{
    QList<ServerRouting> routings;
    try {
        routings = EmbyServer::serverRoutingListFromText(text);
    } catch (const std::exception &) {
        return text;
    }
    bool changed = false;
    for (ServerRouting &routing : routings) {
        const QString address = change(routing.url);
        changed = changed || address != routing.url;
        routing.url = address;
    }
    return changed ? EmbyServer::serverRoutingListToText(routings) : text;
}

}   // namespace

QString addressForStorage(const QString &address)
{
    return withPassword(address, [](const QString &typed) -> std::optional<QString> {
        if (DataProtection::isProtected(QUrl::fromPercentEncoding(typed.toUtf8())))
            return typed;   // already the stored form
        return httprules::encodedValue(protectSecret(typed));
    });
}

QString addressFromStorage(const QString &stored)
{
    return withPassword(stored, [](const QString &text) -> std::optional<QString> {
        const UnprotectResult opened = DataProtection::unprotect(QUrl::fromPercentEncoding(text.toUtf8()));
        if (opened.status == UnprotectResult::Status::Legacy)
            return text;
        if (!opened.isReadable())
            return std::nullopt;
        return opened.value;
    });
}

QString addressUnderTheKey(const QString &stored)
{
    return withPassword(stored, [](const QString &text) -> std::optional<QString> {
        const QString secret = QUrl::fromPercentEncoding(text.toUtf8());
        const QString under = DataProtection::isProtected(secret) ? underTheKey(secret) : protectSecret(text);
        return httprules::encodedValue(under);
    });
}

QString routingsForStorage(const QString &text)
{
    return withRoutingAddresses(text, addressForStorage);
}

QString routingsFromStorage(const QString &text)
{
    return withRoutingAddresses(text, addressFromStorage);
}

QString routingsUnderTheKey(const QString &text)
{
    return withRoutingAddresses(text, addressUnderTheKey);
}

QList<EmbyServer::Column> toRow(const EmbyServer &server)
{
    QList<EmbyServer::Column> row = server.toColumns();
    for (EmbyServer::Column &c : row) {
        if (!c.second.isValid() || c.second.isNull())
            continue;
        if (isProtectedColumn(c.first))
            c.second = protectSecret(c.second.toString());
        else if (c.first == QLatin1String("server_url"))
            c.second = addressForStorage(c.second.toString());
        else if (c.first == QLatin1String("server_routing_list"))
            c.second = routingsForStorage(c.second.toString());
    }
    return row;
}

void validateInsert(const QList<EmbyServer::Column> &row)
{
    QHash<QString, QVariant> values;
    for (const EmbyServer::Column &c : row)
        values.insert(c.first, c.second);
    QStringList faults;
    for (const QString &name : kRequiredOnInsert) {
        if (!values.contains(name))
            faults << fieldName(name) + QStringLiteral(": This value was required, but isn't present");
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (kNullable.contains(it.key()))
            continue;
        if (!it.value().isValid() || it.value().isNull())
            faults << fieldName(it.key())
                    + QStringLiteral(": This column is not nullable and doesn't have a default value. "
                                     "Null fields thus can't be inserted.");
    }
    if (!faults.isEmpty())
        throw SqlError(QStringLiteral("Invalid data: ") + faults.join(QStringLiteral("; ")));
}

EmbyServer fromRow(const QHash<QString, QVariant> &row)
{
    EmbyServer::Fields f;
    f.id = column(row, QStringLiteral("id")).toLongLong();
    f.displayName = optionalText(row, QStringLiteral("display_name"));
    f.serverName = column(row, QStringLiteral("server_name")).toString();
    f.serverUrl = addressFromStorage(column(row, QStringLiteral("server_url")).toString());
    bool tokenUnreadable = false;
    bool passwordUnreadable = false;
    f.authenticateJson = readSecret(column(row, QStringLiteral("authenticate_json")).toString(), &tokenUnreadable);
    f.username = column(row, QStringLiteral("username")).toString();
    f.password = readSecret(column(row, QStringLiteral("password")).toString(), &passwordUnreadable);
    f.orderIndex = column(row, QStringLiteral("order_index")).toLongLong();
    f.hideUsername = truth(row, QStringLiteral("hide_username"));
    f.iconUrl = optionalText(row, QStringLiteral("icon_url"));
    f.hideLibraryList = StringListConverter::fromSql(column(row, QStringLiteral("hide_library_list")).toString());
    f.libraryOrderIndexList =
        StringListConverter::fromSql(column(row, QStringLiteral("library_order_index_list")).toString());
    f.avatarTag = optionalText(row, QStringLiteral("avatar_tag"));
    f.viewSortList = ViewSortListConverter::fromSql(column(row, QStringLiteral("view_sort_list")).toString());
    f.viewFilterList = ViewFilterListConverter::fromSql(column(row, QStringLiteral("view_filter_list")).toString());
    f.selectedServerRoutingId = column(row, QStringLiteral("selected_server_routing_id")).toString();
    f.serverRoutingList = ServerRoutingListConverter::fromSql(
        routingsFromStorage(column(row, QStringLiteral("server_routing_list")).toString()));
    f.hideFederated = truth(row, QStringLiteral("hide_federated"));
    f.isJellyfin = truth(row, QStringLiteral("is_jellyfin"));
    const QVariant watched = row.value(QStringLiteral("last_watched_date"));
    if (watched.isValid() && !watched.isNull())
        f.lastWatchedDate = DateTime::fromMillisecondsSinceEpoch(watched.toLongLong() * 1000, false);
    f.mainRoutingName = column(row, QStringLiteral("main_routing_name")).toString();
    f.isActive = truth(row, QStringLiteral("is_active"));
    f.isPrivate = truth(row, QStringLiteral("is_private"));
    f.remark = column(row, QStringLiteral("remark")).toString();
    f.viewCoverTypeList =
        ViewCoverTypeConverter::fromSql(column(row, QStringLiteral("view_cover_type_list")).toString());
    f.strmDirectLinkPlay = truth(row, QStringLiteral("strm_direct_link_play"));
    f.enableFailover = truth(row, QStringLiteral("enable_failover"));
    return EmbyServer(std::move(f)).withUnreadableSecrets(passwordUnreadable, tokenUnreadable);
}

QString underTheKey(const QString &stored)
{
    const UnprotectResult opened = DataProtection::unprotect(stored);
    switch (opened.status) {
    case UnprotectResult::Status::Legacy:
        return DataProtection::protect(opened.value);
    case UnprotectResult::Status::Unreadable:
        return QString::fromLatin1(DataProtection::askAgainMark);
    case UnprotectResult::Status::Plain:
    case UnprotectResult::Status::AskAgain:
        break;
    }
    return stored;
}

}   // namespace server_rows
