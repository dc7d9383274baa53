#pragma once
// ServerAccess: everything the player needs to reach the media server, taken once from the start-up
// record that `app` writes ("playbackData": "embyServerUrl", "isJellyfin", "accessToken",
// "embyUserId", "deviceId", "queryParameters", "authorization", "userAgent").
//
// ServerApi: the one place that knows how the two server dialects differ. Emby servers are
// addressed under "/emby/..." and read a token from the "api_key" query item; Jellyfin servers of
// the current generation dropped the "/emby" prefix and read a token only from
// "Authorization: MediaBrowser ..." or the "ApiKey" query item.
#include "playbackdata.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

enum class ServerDialect { Emby,
                           Jellyfin };

struct ServerAccess
{
    QString baseUrl;   // "embyServerUrl"
    ServerDialect dialect = ServerDialect::Emby;
    QString token;   // the access token; empty when the record has none
    QString userId;
    // Client identity as the app announced it to the server.
    QString deviceId;
    QString deviceName;
    QString client;
    QString version;
    QString authorization;   // the whole "Authorization" header value, token included
    QString userAgent;
    QVariantMap queryParameters;   // client identification query items, as the app wrote them

    bool isJellyfin() const { return dialect == ServerDialect::Jellyfin; }
    bool hasToken() const { return !token.isEmpty(); }

    // The token comes from "accessToken"; a record without it falls back to the token query item
    // ("X-Emby-Token", "api_key", "ApiKey") and then to Token="..." of the authorisation header.
    // The user and the client identity fall back the same way to the query items
    // ("UserId", "X-Emby-Device-Id", "X-Emby-Device-Name", "X-Emby-Client", "X-Emby-Client-Version")
    // and the header's fields (DeviceId, Device, Client, Version).
    static ServerAccess fromPlaybackData(const QtPlaybackData &data);
    // From the "playbackData" object of the start-up file.
    static ServerAccess fromJson(const QJsonObject &playbackData);

    bool operator==(const ServerAccess &) const = default;
};

class ServerApi
{
public:
    ServerApi() = default;
    explicit ServerApi(ServerAccess access)
        : _access(std::move(access)) {}

    const ServerAccess &access() const { return _access; }
    bool isJellyfin() const { return _access.isJellyfin(); }

    // "/emby" on Emby, nothing on Jellyfin.
    QString apiPrefix() const;
    // The server path of an API route ("/Items/..."): "/emby" + route on Emby, the route alone on
    // Jellyfin.
    QString apiPath(const QString &route) const;
    // Base address + apiPath(route).
    QString apiUrl(const QString &route) const;
    // Base address + route, for routes outside the "/emby" tree on every server ("/MediaSegments").
    QString rootUrl(const QString &route) const;
    // The query key under which an address that must carry the token carries it: "api_key" on
    // Emby, "ApiKey" on Jellyfin.
    QString tokenQueryKey() const;
    // The query sent with every call: the start-up query items, with a token item renamed to
    // "ApiKey" on Jellyfin, and the call's own keys set into it.
    QVariantMap query(const QVariantMap &callKeys = {}) const;
    // The headers of every server call: the "Authorization" value as the app built it.
    QVariantMap headers() const;
    // A stream path the server gave ("DirectStreamUrl", "TranscodingUrl"), relative to the API root.
    QString serverStreamUrl(const QString &serverPath) const;
    // The static stream of a media source, with the token under tokenQueryKey().
    QString staticStreamUrl(const QString &itemId, const QString &container, const QString &sourceId,
                            const QString &eTag) const;

private:
    ServerAccess _access;
};
