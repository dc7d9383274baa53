#pragma once
// One media server the user added: its addresses, its login and the result of that login, its
// place in the server list and the choices made for its libraries. One row of the table
// emby_servers; travels with every request to that server; written into backups as JSON.
//
// The record holds the password and the login result (with its access token) in plain form;
// protecting them at rest is the database's and the backup's job. A stored secret that cannot be
// read (its key is lost, or it was marked to be asked again) is held as the empty text with its
// flag set: the password then is not the user's password, nothing is sent with it, and the user is
// asked to sign in again.

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

#include "models/local/server_routing.h"
#include "models/local/view_cover_type_data.h"
#include "models/local/view_filter_data.h"
#include "models/local/view_sort_data.h"
#include "models/remote/authenticate.h"
#include "utils/date_time.h"
#include "utils/json.h"

class S;

// X(type, field, JSON key and column name), in declared order.
#define ZELVO_EMBY_SERVER_FIELDS(X)                                                              \
    X(std::optional<qint64>, id, "id", "id")                                                     \
    X(std::optional<QString>, displayName, "displayName", "display_name")                        \
    X(QString, serverName, "serverName", "server_name")                                          \
    X(QString, serverUrl, "serverUrl", "server_url")                                             \
    X(QString, username, "username", "username")                                                 \
    X(QString, password, "password", "password")                                                 \
    X(QString, authenticateJson, "authenticateJson", "authenticate_json")                        \
    X(qint64, orderIndex, "orderIndex", "order_index")                                           \
    X(bool, hideUsername, "hideUsername", "hide_username")                                       \
    X(std::optional<QString>, iconUrl, "iconUrl", "icon_url")                                    \
    X(QStringList, hideLibraryList, "hideLibraryList", "hide_library_list")                      \
    X(QStringList, libraryOrderIndexList, "libraryOrderIndexList", "library_order_index_list")   \
    X(std::optional<QString>, avatarTag, "avatarTag", "avatar_tag")                              \
    X(QList<ViewSortData>, viewSortList, "viewSortList", "view_sort_list")                       \
    X(QList<ViewFilterData>, viewFilterList, "viewFilterList", "view_filter_list")               \
    X(QString, selectedServerRoutingId, "selectedServerRoutingId", "selected_server_routing_id") \
    X(QList<ServerRouting>, serverRoutingList, "serverRoutingList", "server_routing_list")       \
    X(bool, hideFederated, "hideFederated", "hide_federated")                                    \
    X(bool, isJellyfin, "isJellyfin", "is_jellyfin")                                             \
    X(std::optional<DateTime>, lastWatchedDate, "lastWatchedDate", "last_watched_date")          \
    X(QString, mainRoutingName, "mainRoutingName", "main_routing_name")                          \
    X(bool, isActive, "isActive", "is_active")                                                   \
    X(bool, isPrivate, "isPrivate", "is_private")                                                \
    X(QString, remark, "remark", "remark")                                                       \
    X(QList<ViewCoverTypeData>, viewCoverTypeList, "viewCoverTypeList", "view_cover_type_list")  \
    X(bool, strmDirectLinkPlay, "strmDirectLinkPlay", "strm_direct_link_play")                   \
    X(bool, enableFailover, "enableFailover", "enable_failover")

class EmbyServer
{
public:
    // Everything a server record is made of. authenticateJson, avatarTag, displayName,
    // isJellyfin, orderIndex, password, serverName, serverUrl and username are meant to be given
    // (avatarTag and displayName may be none); the others default as below.
    struct Fields
    {
        std::optional<qint64> id;             // row key; none until first stored
        std::optional<QString> displayName;   // where none or empty, screens show serverName
        QString serverName;
        QString serverUrl;   // main base address
        QString username;
        QString password;
        QString authenticateJson;    // the login result (Authenticate) as JSON text
        qint64 orderIndex = 0;       // position in the server list, from 0
        bool hideUsername = false;   // carried unchanged
        std::optional<QString> iconUrl;
        QStringList hideLibraryList;         // ids of hidden libraries
        QStringList libraryOrderIndexList;   // library ids in the user's order
        std::optional<QString> avatarTag;
        QList<ViewSortData> viewSortList;
        QList<ViewFilterData> viewFilterList;
        QString selectedServerRoutingId;   // empty: the main address
        QList<ServerRouting> serverRoutingList;
        bool hideFederated = false;
        bool isJellyfin = false;
        std::optional<DateTime> lastWatchedDate;   // local time
        QString mainRoutingName;
        bool isActive = true;     // the last login check succeeded
        bool isPrivate = false;   // carried unchanged
        QString remark;
        QList<ViewCoverTypeData> viewCoverTypeList;
        bool strmDirectLinkPlay = false;
        bool enableFailover = false;

        bool operator==(const Fields &other) const = default;
    };

    // The fields copyWith may change, in alphabetical order (designated initializers follow it:
    // copyWith({.displayName = name, .isActive = true})). id, hideUsername, hideFederated and
    // isPrivate are always kept; an argument left as none keeps its field, so copyWith never
    // clears a field.
    struct Changes
    {
        std::optional<QString> authenticateJson;
        std::optional<QString> avatarTag;
        std::optional<QString> displayName;
        std::optional<bool> enableFailover;
        std::optional<QStringList> hideLibraryList;
        std::optional<QString> iconUrl;
        std::optional<bool> isActive;
        std::optional<bool> isJellyfin;
        std::optional<DateTime> lastWatchedDate;
        std::optional<QStringList> libraryOrderIndexList;
        std::optional<QString> mainRoutingName;
        std::optional<qint64> orderIndex;
        std::optional<QString> password;
        std::optional<QString> remark;
        std::optional<QString> selectedServerRoutingId;
        std::optional<QString> serverName;
        std::optional<QList<ServerRouting>> serverRoutingList;
        std::optional<QString> serverUrl;
        std::optional<bool> strmDirectLinkPlay;
        std::optional<QString> username;
        std::optional<QList<ViewCoverTypeData>> viewCoverTypeList;
        std::optional<QList<ViewFilterData>> viewFilterList;
        std::optional<QList<ViewSortData>> viewSortList;
    };

    // A column name with its stored value.
    using Column = QPair<QString, QVariant>;

    EmbyServer()
        : EmbyServer(Fields{}) {}
    explicit EmbyServer(Fields fields);

#define ZELVO_EMBY_SERVER_GETTER(type, field, key, column) \
    const type &field() const                              \
    {                                                      \
        return _fields.field;                              \
    }
    ZELVO_EMBY_SERVER_FIELDS(ZELVO_EMBY_SERVER_GETTER)
#undef ZELVO_EMBY_SERVER_GETTER

    const Fields &fields() const
    {
        return _fields;
    }

    // The login result decoded from authenticateJson; the empty login when that text does not
    // decode. Derived: not stored, not written, not compared.
    const Authenticate &authenticate() const
    {
        return _authenticate;
    }

    EmbyServer copyWith(const Changes &changes) const;

    // The stored password, or the stored login with its access token, could not be read (see
    // data_protection.h): the field holds the empty text, which is not the user's. Set only by the
    // database's reader; a copy with a new password (a new login) clears the first, one with a new
    // login result the second. Compared by ==, not written anywhere.
    bool passwordUnreadable() const
    {
        return _passwordUnreadable;
    }
    bool tokenUnreadable() const
    {
        return _tokenUnreadable;
    }
    EmbyServer withUnreadableSecrets(bool password, bool token) const;

    // The base address requests use now. With failover on, the main address until the failover
    // step has settled this server (its id is in `finishFailoverServers`); then the selected
    // alternative address, or the main one when none is selected or it is gone.
    QString getServerUrl(const QSet<qint64> &finishFailoverServers) const;

    // The user id of the login; the empty text when the login does not decode.
    QString getUserId() const
    {
        return _authenticate.user.id;
    }

    // "Watched today", "Watched yesterday" or "Watched N days ago" (localised), by calendar days
    // in local time between the last watched date and `now`; none without a last watched date.
    std::optional<QString> getLastWatchedDateString(const S &s, const DateTime &now) const;
    std::optional<QString> getLastWatchedDateString(const S &s) const;

    // The row of table emby_servers in column order, values in their stored form: texts,
    // integers, truth values as 1 or 0, the date as whole seconds since 1970-01-01 UTC, the lists
    // as compact JSON text, none as a null QVariant. "id" is left out while none (the database
    // assigns one) and "display_name" while none (an update keeps the stored name). Protecting
    // the password and the login is left to the database.
    QList<Column> toColumns() const;

    // The 27 keys in declared order. lastWatchedDate is written as local time without a zone.
    Json toJson() const;
    // Fails when a key has the wrong form, a required key (serverName, serverUrl, username,
    // password, authenticateJson, orderIndex) is missing, or lastWatchedDate is not ISO-8601.
    static EmbyServer fromJson(const Json &json);

    // All 27 fields, lists by value, and the two flags of unreadable secrets.
    bool operator==(const EmbyServer &other) const
    {
        return _fields == other._fields && _passwordUnreadable == other._passwordUnreadable
            && _tokenUnreadable == other._tokenUnreadable;
    }

    // Converters of the list columns; a text that does not decode to the right elements gives
    // the empty list.
    static QString stringListToText(const QStringList &list);
    static QStringList stringListFromText(const QString &text);
    static QString viewSortListToText(const QList<ViewSortData> &list);
    static QList<ViewSortData> viewSortListFromText(const QString &text);
    static QString viewFilterListToText(const QList<ViewFilterData> &list);
    static QList<ViewFilterData> viewFilterListFromText(const QString &text);
    static QString serverRoutingListToText(const QList<ServerRouting> &list);
    static QList<ServerRouting> serverRoutingListFromText(const QString &text);
    static QString viewCoverTypeListToText(const QList<ViewCoverTypeData> &list);
    static QList<ViewCoverTypeData> viewCoverTypeListFromText(const QString &text);

private:
    Fields _fields;
    Authenticate _authenticate;
    bool _passwordUnreadable = false;
    bool _tokenUnreadable = false;
};

size_t qHash(const EmbyServer &value, size_t seed = 0);
