#pragma once
// How addresses and the client's identification differ between the two server dialects, decided
// in one place.
//
// Emby servers are addressed under "/emby/..." and read a token in an address from "api_key".
// Jellyfin servers of the current generation dropped the "/emby" prefix and accept a token in an
// address only as "ApiKey". Paths throughout the program are written in the Emby form ("/emby/...")
// and turned into the server's own form here. Every request names the client in both forms: Emby
// reads the "X-Emby-*" query items, Jellyfin the "Authorization: MediaBrowser ..." header.

#include "common/network/http_types.h"
#include "common/network/network_context.h"

#include <QString>

#include <optional>

class EmbyServer;

namespace server_dialect {

// "/emby" on Emby, nothing on Jellyfin: the root that server-given paths are relative to.
QString apiRoot(bool isJellyfin);
QString apiRoot(const EmbyServer &server);
// An Emby-form path ("/emby/...") as the server expects it: unchanged for Emby, without "/emby"
// for Jellyfin. Other paths are left as they are.
QString path(bool isJellyfin, const QString &embyPath);
QString path(const EmbyServer &server, const QString &embyPath);
// The token query key of addresses: "ApiKey" for Jellyfin, "api_key" for Emby.
QString tokenKey(bool isJellyfin);
QString tokenKey(const EmbyServer &server);
// An address as the server reads a token in it. On Jellyfin the token sits under "ApiKey": an
// Emby-form "api_key" item is renamed (its value kept; an "ApiKey" already there wins), and an
// address with neither gains `token` when there is one. Emby addresses are returned unchanged.
QString addressWithToken(bool isJellyfin, const QString &address, const QString &token);
QString addressWithToken(const EmbyServer &server, const QString &address);

// The client's name in the identification ("Zelvo Windows").
QString clientName();
// Emby's identification, as query items in this order: "X-Emby-Authorization" ("Emby Client=...,
// Device=..., DeviceId=..., Version=..."), "X-Emby-Client", "X-Emby-Device-Name", "X-Emby-Device-Id",
// "X-Emby-Client-Version", "X-Emby-Language" (`language`), and "X-Emby-Token" when there is a token.
QueryParameters embyIdentification(const ClientIdentity &id, const QString &language,
                                   const std::optional<QString> &token);
// Jellyfin's "Authorization" header value: "MediaBrowser Client=..., Device=..., DeviceId=...,
// Version=...", and ", Token=..." when there is a token.
QString jellyfinAuthorization(const ClientIdentity &id, const std::optional<QString> &token);

}   // namespace server_dialect
