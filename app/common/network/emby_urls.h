#pragma once
// EmbyUrls: the addresses of images and streams that the image controls and the players load
// straight from a media server.
//
// Stream and subtitle addresses carry the access token in the address itself. Emby reads it as
// "api_key"; newer Jellyfin releases accept only "ApiKey" there, so a Jellyfin address carries it
// under that name.

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "models/local/emby_server.h"
#include "models/local/image_type.h"
#include "models/remote/item_list.h"
#include "models/remote/media_source.h"
#include "models/remote/media_stream.h"
#include "models/remote/people.h"

class EmbyUrls
{
public:
    static std::optional<QString> getImageUrl(const EmbyServer &server, const Item &item,
                                              const QList<ImageType> &imageTypes,
                                              std::optional<double> maxWidth = std::nullopt,
                                              std::optional<double> maxHeight = std::nullopt);
    static std::optional<QString> getPrimaryImageUrl(const EmbyServer &server, const Item &item,
                                                     std::optional<double> maxHeight = std::nullopt,
                                                     std::optional<double> maxWidth = std::nullopt);
    static std::optional<QString> getBackdropImageUrl(const EmbyServer &server, const Item &item,
                                                      std::optional<double> maxHeight = std::nullopt,
                                                      std::optional<double> maxWidth = std::nullopt);
    static std::optional<QString> getThumbImageUrl(const EmbyServer &server, const Item &item,
                                                   std::optional<double> maxHeight = std::nullopt,
                                                   std::optional<double> maxWidth = std::nullopt);
    static std::optional<QString> getLogoImageUrl(const EmbyServer &server, const Item &item,
                                                  std::optional<double> maxWidth = std::nullopt,
                                                  std::optional<double> maxHeight = std::nullopt);
    static std::optional<QString> getChapterImageUrl(const EmbyServer &server, const Item &item, int chapterIndex,
                                                     std::optional<double> maxHeight = std::nullopt,
                                                     std::optional<double> maxWidth = std::nullopt);
    static std::optional<QString> getPeopleImageUrl(const EmbyServer &server, const People &person,
                                                    std::optional<double> maxHeight = std::nullopt,
                                                    std::optional<double> maxWidth = std::nullopt);
    static std::optional<QString> getAvatarUrl(const EmbyServer &server, const std::optional<QString> &tag);

    // The address of an external stream (subtitles): none without a DeliveryUrl.
    static std::optional<QString> getMediaStreamUrl(const EmbyServer &server, const MediaStream &stream,
                                                    const std::optional<ServerRouting> &routing = std::nullopt);
    // The address a player opens for one media source.
    static QString getPlayUrl(const EmbyServer &server, const QString &itemId, const MediaSource &mediaSource,
                              bool isTvChannel, const std::optional<ServerRouting> &routing = std::nullopt);

    // The device-pixel ratio of the main window's root view (1 by default; the shell sets it).
    static void setDevicePixelRatioProvider(std::function<double()> provider);
    // Requested size in pixels: ceil(size x ratio x cover-quality factor / 100) x 100.
    static qint64 scaledSize(double size);

    // The token query key of stream addresses: "ApiKey" for Jellyfin, "api_key" for Emby.
    static QString tokenKey(const EmbyServer &server);
    // A Jellyfin stream address with its token under "ApiKey" (an "api_key" key is renamed; an
    // address without either gains one); Emby addresses are returned unchanged. The dialect's own
    // rule (server_dialect::addressWithToken) with the server's token.
    static QString withJellyfinToken(const EmbyServer &server, const QString &address);

private:
    static QString _imageUrl(const EmbyServer &server, const QString &itemId, const QString &tag, const QString &kind,
                             std::optional<int> index, std::optional<double> maxWidth, std::optional<double> maxHeight);
    static QString _base(const EmbyServer &server, const std::optional<ServerRouting> &routing);
};
