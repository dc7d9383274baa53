/*
 * Holds one media server's record and converts it between database columns, JSON and the values
 * the program uses. The constructor decodes the login result from its stored text, and every
 * change goes through a copy, so the decoded form follows the text. Two marks for an unreadable
 * password and token travel beside the fields: copies carry them, but neither toColumns nor toJson
 * writes them. List fields are kept as JSON text in single columns, and the FromText functions
 * turn such text back into lists.
 */
#include "models/local/emby_server.h"

#include <QDate>

#include "models/record_support.h"
#include "generated/l10n.h"

namespace {

// Empty or broken login text gives a default Authenticate instead of an exception, so one damaged
// value does not stop the whole server record from being built.
Authenticate decodeAuthenticate(const QString &text)
{
    if (text.isEmpty())
        return Authenticate{};
    try {
        return Authenticate::fromJson(json::parse(text.toUtf8()));
    } catch (const std::exception &) {
        return Authenticate{};
    }
}

template <class T>
QString listToText(const QList<T> &list)
{
    return QString::fromUtf8(json::dump(records::toJsonValue(list)));
}

// T cannot be deduced from a text argument, so callers name it, as in
// listFromText<ServerRouting>(text). An exception that gets here yields an empty list, not the
// entries read before it.
template <class T>
QList<T> listFromText(const QString &text)
{
    try {
        return json::readArray<T>(json::parse(text.toUtf8()), [](const Json &v) { return T::fromJson(v); });
    } catch (const std::exception &) {
        return {};
    }
}

// An unset value becomes an invalid QVariant, while a set but empty text stays a text, so the two
// remain distinct in the column.
QVariant optionalText(const std::optional<QString> &v)
{
    return v ? QVariant(*v) : QVariant();
}

}   // namespace

// The login is decoded from _fields because the parameter has already been moved from. This needs
// _fields to be declared before _authenticate in the class, as members are initialised in
// declaration order.
EmbyServer::EmbyServer(Fields fields)
    : _fields(std::move(fields)), _authenticate(decodeAuthenticate(_fields.authenticateJson))
{
}

// Starts from the present fields and replaces those given in `c`. id, hideUsername, hideFederated
// and isPrivate have no line below, so a copy always keeps them. Building the result through the
// constructor decodes the login again when authenticateJson has changed.
EmbyServer EmbyServer::copyWith(const Changes &c) const
{
    Fields f = _fields;
#define APPLY(field) \
    if (c.field)     \
        f.field = *c.field;
    APPLY(authenticateJson)
    APPLY(avatarTag)
    APPLY(displayName)
    APPLY(enableFailover)
    APPLY(hideLibraryList)
    APPLY(iconUrl)
    APPLY(isActive)
    APPLY(isJellyfin)
    APPLY(lastWatchedDate)
    APPLY(libraryOrderIndexList)
    APPLY(mainRoutingName)
    APPLY(orderIndex)
    APPLY(password)
    APPLY(remark)
    APPLY(selectedServerRoutingId)
    APPLY(serverName)
    APPLY(serverRoutingList)
    APPLY(serverUrl)
    APPLY(strmDirectLinkPlay)
    APPLY(username)
    APPLY(viewCoverTypeList)
    APPLY(viewFilterList)
    APPLY(viewSortList)
#undef APPLY
    EmbyServer next(std::move(f));
    // The constructor receives only the fields, so both marks are carried over by hand. A newly
    // given secret clears its own mark: with both marks set and only a password given, the
    // password mark goes and the token mark stays.
    next._passwordUnreadable = _passwordUnreadable && !c.password;
    next._tokenUnreadable = _tokenUnreadable && !c.authenticateJson;
    return next;
}

// Sets both marks at once, replacing the former ones, and leaves the stored texts alone. A caller
// that wants to change one mark must pass the present state of the other.
EmbyServer EmbyServer::withUnreadableSecrets(bool password, bool token) const
{
    EmbyServer next = *this;
    next._passwordUnreadable = password;
    next._tokenUnreadable = token;
    return next;
}

// Chooses between the main address and the selected routing. With failover on and id 7, the main
// address is returned until the set contains 7, even if a routing is selected; after that the
// selection counts. A server without an id cannot be in the set, so with failover on it stays on
// the main address.
QString EmbyServer::getServerUrl(const QSet<qint64> &finishFailoverServers) const
{
    // Until failover has settled this server in this run, every request starts on the main address.
    if (_fields.enableFailover && !(_fields.id && finishFailoverServers.contains(*_fields.id)))
        return _fields.serverUrl;
    // An empty selection stands for the main address, which is not looked up in the routing list.
    if (_fields.selectedServerRoutingId.isEmpty())
        return _fields.serverUrl;
    for (const ServerRouting &routing : _fields.serverRoutingList) {
        if (routing.id == _fields.selectedServerRoutingId)
            return routing.url;
    }
    // The selected id matches no routing, so the main address serves as the fallback.
    return _fields.serverUrl;
}

// Gives no text for a server without a watch date. The caller passes `now`, so the result depends
// only on its arguments and the record.
std::optional<QString> EmbyServer::getLastWatchedDateString(const S &s, const DateTime &now) const
{
    if (!_fields.lastWatchedDate)
        return std::nullopt;
    // Calendar days in local time, so that a day with a clock change still counts as one day.
    const QDate today = now.toLocal().toQDateTime().toLocalTime().date();
    const QDate watched = _fields.lastWatchedDate->toLocal().toQDateTime().toLocalTime().date();
    // Counts date changes, not spans of 24 hours: watched at 23:50 and asked at 00:10 gives 1, so
    // it reads as yesterday after only twenty minutes.
    const qint64 days = watched.daysTo(today);
    if (days == 0)
        return s.watchedToday();
    if (days == 1)
        return s.watchedYesterday();
    return s.watchedDays(days);
}

std::optional<QString> EmbyServer::getLastWatchedDateString(const S &s) const
{
    return getLastWatchedDateString(s, DateTime::now());
}

// Lists the record as pairs of column name and value for the database. Flags are written as 0 or 1
// and lists as JSON text.
QList<EmbyServer::Column> EmbyServer::toColumns() const
{
    const Fields &f = _fields;
    QList<Column> columns;
    // An unset id adds no column at all, so the list names an id only for a record that has one.
    if (f.id)
        columns.append({QStringLiteral("id"), QVariant(*f.id)});
    // Also left out when unset, unlike icon_url and avatar_tag, which are then listed with an
    // invalid QVariant.
    if (f.displayName)
        columns.append({QStringLiteral("display_name"), QVariant(*f.displayName)});
    columns.append({QStringLiteral("server_name"), f.serverName});
    columns.append({QStringLiteral("server_url"), f.serverUrl});
    columns.append({QStringLiteral("authenticate_json"), f.authenticateJson});
    columns.append({QStringLiteral("username"), f.username});
    columns.append({QStringLiteral("password"), f.password});
    columns.append({QStringLiteral("order_index"), QVariant(f.orderIndex)});
    columns.append({QStringLiteral("hide_username"), int(f.hideUsername)});
    columns.append({QStringLiteral("icon_url"), optionalText(f.iconUrl)});
    columns.append({QStringLiteral("hide_library_list"), stringListToText(f.hideLibraryList)});
    columns.append({QStringLiteral("library_order_index_list"), stringListToText(f.libraryOrderIndexList)});
    columns.append({QStringLiteral("avatar_tag"), optionalText(f.avatarTag)});
    columns.append({QStringLiteral("view_sort_list"), viewSortListToText(f.viewSortList)});
    columns.append({QStringLiteral("view_filter_list"), viewFilterListToText(f.viewFilterList)});
    columns.append({QStringLiteral("selected_server_routing_id"), f.selectedServerRoutingId});
    columns.append({QStringLiteral("server_routing_list"), serverRoutingListToText(f.serverRoutingList)});
    columns.append({QStringLiteral("hide_federated"), int(f.hideFederated)});
    columns.append({QStringLiteral("is_jellyfin"), int(f.isJellyfin)});
    // Whole seconds, the fraction dropped toward zero.
    columns.append({QStringLiteral("last_watched_date"),
                    f.lastWatchedDate ? QVariant(qint64(f.lastWatchedDate->microsecondsSinceEpoch() / 1000000))
                                      : QVariant()});
    columns.append({QStringLiteral("main_routing_name"), f.mainRoutingName});
    columns.append({QStringLiteral("is_active"), int(f.isActive)});
    columns.append({QStringLiteral("is_private"), int(f.isPrivate)});
    columns.append({QStringLiteral("remark"), f.remark});
    columns.append({QStringLiteral("view_cover_type_list"), viewCoverTypeListToText(f.viewCoverTypeList)});
    columns.append({QStringLiteral("strm_direct_link_play"), int(f.strmDirectLinkPlay)});
    columns.append({QStringLiteral("enable_failover"), int(f.enableFailover)});
    return columns;
}

// Uses the same camel-case keys that fromJson reads, so a key renamed here must be renamed there
// too. These differ from the column names, such as serverUrl against server_url.
Json EmbyServer::toJson() const
{
    using records::appendKey;
    using records::toJsonValue;
    const Fields &f = _fields;
    Json object = Json::object();
    appendKey(object, "id", toJsonValue(f.id));
    appendKey(object, "displayName", toJsonValue(f.displayName));
    appendKey(object, "serverName", toJsonValue(f.serverName));
    appendKey(object, "serverUrl", toJsonValue(f.serverUrl));
    appendKey(object, "username", toJsonValue(f.username));
    appendKey(object, "password", toJsonValue(f.password));
    appendKey(object, "authenticateJson", toJsonValue(f.authenticateJson));
    appendKey(object, "orderIndex", toJsonValue(f.orderIndex));
    appendKey(object, "hideUsername", toJsonValue(f.hideUsername));
    appendKey(object, "iconUrl", toJsonValue(f.iconUrl));
    appendKey(object, "hideLibraryList", toJsonValue(f.hideLibraryList));
    appendKey(object, "libraryOrderIndexList", toJsonValue(f.libraryOrderIndexList));
    appendKey(object, "avatarTag", toJsonValue(f.avatarTag));
    appendKey(object, "viewSortList", toJsonValue(f.viewSortList));
    appendKey(object, "viewFilterList", toJsonValue(f.viewFilterList));
    appendKey(object, "selectedServerRoutingId", toJsonValue(f.selectedServerRoutingId));
    appendKey(object, "serverRoutingList", toJsonValue(f.serverRoutingList));
    appendKey(object, "hideFederated", toJsonValue(f.hideFederated));
    appendKey(object, "isJellyfin", toJsonValue(f.isJellyfin));
    // Written in local time, the form fromJson gives the field; an unset date is written as null.
    appendKey(object, "lastWatchedDate",
              f.lastWatchedDate ? toJsonValue(f.lastWatchedDate->toLocal()) : Json(nullptr));
    appendKey(object, "mainRoutingName", toJsonValue(f.mainRoutingName));
    appendKey(object, "isActive", toJsonValue(f.isActive));
    appendKey(object, "isPrivate", toJsonValue(f.isPrivate));
    appendKey(object, "remark", toJsonValue(f.remark));
    appendKey(object, "viewCoverTypeList", toJsonValue(f.viewCoverTypeList));
    appendKey(object, "strmDirectLinkPlay", toJsonValue(f.strmDirectLinkPlay));
    appendKey(object, "enableFailover", toJsonValue(f.enableFailover));
    return object;
}

// Reads the record in two grades: the names, address, login texts and order index marked as
// required go through records::required, while the others are read as optional or with a default.
// The result goes through the constructor, which decodes the login text.
EmbyServer EmbyServer::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    auto required = [&](std::string_view key) { return records::required(r.optString(key), key); };
    Fields f;
    f.id = r.optInt("id");
    f.displayName = r.optString("displayName");
    f.serverName = required("serverName");
    f.serverUrl = required("serverUrl");
    f.username = required("username");
    f.password = required("password");
    f.authenticateJson = required("authenticateJson");
    f.orderIndex = records::required(r.optInt("orderIndex"), "orderIndex");
    f.hideUsername = r.getBool("hideUsername");
    f.iconUrl = r.optString("iconUrl");
    f.hideLibraryList = r.getStringList("hideLibraryList");
    f.libraryOrderIndexList = r.getStringList("libraryOrderIndexList");
    f.avatarTag = r.optString("avatarTag");
    records::readField(r, "viewSortList", f.viewSortList);
    records::readField(r, "viewFilterList", f.viewFilterList);
    f.selectedServerRoutingId = r.getString("selectedServerRoutingId");
    records::readField(r, "serverRoutingList", f.serverRoutingList);
    f.hideFederated = r.getBool("hideFederated");
    f.isJellyfin = r.getBool("isJellyfin");
    // A zone designator, when present, is honoured; the field holds local time.
    if (auto date = r.optDateTime("lastWatchedDate"))
        f.lastWatchedDate = date->toLocal();
    f.mainRoutingName = r.getString("mainRoutingName");
    // The one flag here read with true as its default, so a record without the key counts as
    // active.
    f.isActive = r.getBool("isActive", true);
    f.isPrivate = r.getBool("isPrivate");
    f.remark = r.getString("remark");
    records::readField(r, "viewCoverTypeList", f.viewCoverTypeList);
    f.strmDirectLinkPlay = r.getBool("strmDirectLinkPlay");
    f.enableFailover = r.getBool("enableFailover");
    return EmbyServer(std::move(f));
}

// Feeds the seed through each field in ZELVO_EMBY_SERVER_FIELDS, each step starting from the last
// result. A field added to that list is hashed without a change here, provided it has an accessor
// of the same name.
size_t qHash(const EmbyServer &value, size_t seed)
{
#define HASH_FIELD(type, field, key, column) seed = records::fieldHash(seed, value.field());
    ZELVO_EMBY_SERVER_FIELDS(HASH_FIELD)
#undef HASH_FIELD
    return seed;
}

QString EmbyServer::stringListToText(const QStringList &list)
{
    return QString::fromUtf8(json::dump(json::fromStringList(list)));
}

// Reads back the text made by stringListToText. Text that fails to parse, the empty text included,
// gives an empty list instead of an exception.
QStringList EmbyServer::stringListFromText(const QString &text)
{
    try {
        return json::readArray<QString>(json::parse(text.toUtf8()), [](const Json &v) { return json::toQString(v); });
    } catch (const std::exception &) {
        return {};
    }
}

// This pair and the three after it fix the element type for the shared list helpers, so their
// columns all follow the same JSON form and the same handling of broken text.
QString EmbyServer::viewSortListToText(const QList<ViewSortData> &list)
{
    return listToText(list);
}
QList<ViewSortData> EmbyServer::viewSortListFromText(const QString &text)
{
    return listFromText<ViewSortData>(text);
}
QString EmbyServer::viewFilterListToText(const QList<ViewFilterData> &list)
{
    return listToText(list);
}
QList<ViewFilterData> EmbyServer::viewFilterListFromText(const QString &text)
{
    return listFromText<ViewFilterData>(text);
}
QString EmbyServer::serverRoutingListToText(const QList<ServerRouting> &list)
{
    return listToText(list);
}
// If the text is broken the list comes back empty; getServerUrl then finds no match for a selected
// routing and returns the main address.
QList<ServerRouting> EmbyServer::serverRoutingListFromText(const QString &text)
{
    return listFromText<ServerRouting>(text);
}
QString EmbyServer::viewCoverTypeListToText(const QList<ViewCoverTypeData> &list)
{
    return listToText(list);
}
QList<ViewCoverTypeData> EmbyServer::viewCoverTypeListFromText(const QString &text)
{
    return listFromText<ViewCoverTypeData>(text);
}
