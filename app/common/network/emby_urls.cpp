/*
 * Builds the addresses of pictures, external streams and playable media on a server. The picture
 * methods choose a tag and the id of the item that owns it, then hand both to _imageUrl, which
 * adds the scaled sizes; without a tag they give nothing. The stream methods pass the server
 * through Repository::listServer first and take base, token and dialect from its result. The
 * pixel-ratio provider is the one state kept here, shared by all callers.
 */
#include "common/network/emby_urls.h"

#include <QUrl>
#include <QUrlQuery>

#include <cmath>

#include "common/app.h"
#include "common/network/repository.h"
#include "common/network/server_dialect.h"
#include "common/network/server_directory.h"
#include "httprules/addressvalues.h"
#include "models/local/cover_quality.h"

namespace {
// Built on first use, so it does not depend on the order in which static objects start. It is
// empty until a provider is set, and scaledSize then counts with a ratio of 1.
std::function<double()> &ratioProvider()
{
    static std::function<double()> provider;
    return provider;
}

bool nonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}
}   // namespace

void EmbyUrls::setDevicePixelRatioProvider(std::function<double()> provider)
{
    ratioProvider() = std::move(provider);
}

// Rounding up to whole hundreds makes nearby sizes share one address. With a ratio of 1.5 and a
// quality factor of 1, a size of 210 becomes 315, then 3.15, then 4, so 400; a size of 200 becomes
// exactly 300 and stays there. Without a current directory the medium quality applies.
qint64 EmbyUrls::scaledSize(double size)
{
    // The provider is asked on each call, so a changed ratio shows in the next address built,
    // while addresses already handed out keep their old sizes.
    const double ratio = ratioProvider() ? ratioProvider()() : 1.0;
    const ServerDirectory *directory = ServerDirectory::current();
    const double quality = factor(directory ? directory->coverQuality() : CoverQuality::medium);
    return qint64(std::ceil(size * ratio * quality / 100.0)) * 100;
}

// The index becomes one more path segment: item 42 with kind Chapter and index 3 gives
// /emby/Items/42/Images/Chapter/3. A size that is absent adds no parameter at all. The sizes are
// passed in unscaled; callers must not scale them first, or the ratio would count twice.
QString EmbyUrls::_imageUrl(const EmbyServer &server, const QString &itemId, const QString &tag, const QString &kind,
                            std::optional<int> index, std::optional<double> maxWidth, std::optional<double> maxHeight)
{
    QString path = httprules::addressWith(QStringLiteral("/emby/Items/%1/Images/%2"), itemId, kind);
    if (index)
        path += QLatin1Char('/') + QString::number(*index);
    QString address = Repository::_generateUrl(server, path) + QStringLiteral("?tag=") + httprules::encodedValue(tag)
        + QStringLiteral("&quality=90");
    if (maxWidth)
        address += QStringLiteral("&maxWidth=") + QString::number(scaledSize(*maxWidth));
    if (maxHeight)
        address += QStringLiteral("&maxHeight=") + QString::number(scaledSize(*maxHeight));
    return address;
}

// The list is an order of preference, and each kind tries its own fallback before the next kind
// gets a turn: with thumb before backdrop, a parent's thumb wins over the item's own backdrop. An
// empty list gives nothing.
std::optional<QString> EmbyUrls::getImageUrl(const EmbyServer &server, const Item &item,
                                             const QList<ImageType> &imageTypes, std::optional<double> maxWidth,
                                             std::optional<double> maxHeight)
{
    for (ImageType type : imageTypes) {
        std::optional<QString> address;
        switch (type) {
        case ImageType::primary:
            // This call takes the height before the width, while getLogoImageUrl takes the width
            // first. Both have the same type, so the compiler does not notice a swap.
            address = getPrimaryImageUrl(server, item, maxHeight, maxWidth);
            break;
        case ImageType::backdrop:
            address = getBackdropImageUrl(server, item, maxHeight, maxWidth);
            break;
        case ImageType::thumb:
            address = getThumbImageUrl(server, item, maxHeight, maxWidth);
            break;
        case ImageType::logo:
            address = getLogoImageUrl(server, item, maxWidth, maxHeight);
            break;
        }
        if (address)
            return address;
    }
    return std::nullopt;
}

std::optional<QString> EmbyUrls::getPrimaryImageUrl(const EmbyServer &server, const Item &item,
                                                    std::optional<double> maxHeight, std::optional<double> maxWidth)
{
    if (item.imageTags && item.imageTags->primary)
        return _imageUrl(server, item.id, *item.imageTags->primary, QStringLiteral("Primary"), std::nullopt, maxWidth,
                         maxHeight);
    if (item.primaryImageItemId && nonEmpty(item.primaryImageTag))
        return _imageUrl(server, *item.primaryImageItemId, *item.primaryImageTag, QStringLiteral("Primary"),
                         std::nullopt, std::nullopt, std::nullopt);
    return std::nullopt;
}

std::optional<QString> EmbyUrls::getBackdropImageUrl(const EmbyServer &server, const Item &item,
                                                     std::optional<double> maxHeight, std::optional<double> maxWidth)
{
    if (item.backdropImageTags && !item.backdropImageTags->isEmpty())
        return _imageUrl(server, item.id, item.backdropImageTags->first(), QStringLiteral("Backdrop"), std::nullopt,
                         maxWidth, maxHeight);
    // Without a backdrop of its own the item borrows its parent's. The id must then be the
    // parent's too, since the tag belongs to that item's picture.
    if (item.parentBackdropItemId && item.parentBackdropImageTags && !item.parentBackdropImageTags->isEmpty())
        return _imageUrl(server, *item.parentBackdropItemId, item.parentBackdropImageTags->first(),
                         QStringLiteral("Backdrop"), std::nullopt, maxWidth, maxHeight);
    return std::nullopt;
}

std::optional<QString> EmbyUrls::getThumbImageUrl(const EmbyServer &server, const Item &item,
                                                  std::optional<double> maxHeight, std::optional<double> maxWidth)
{
    if (item.imageTags && item.imageTags->thumb)
        return _imageUrl(server, item.id, *item.imageTags->thumb, QStringLiteral("Thumb"), std::nullopt, maxWidth,
                         maxHeight);
    if (item.parentThumbItemId && nonEmpty(item.parentThumbImageTag))
        return _imageUrl(server, *item.parentThumbItemId, *item.parentThumbImageTag, QStringLiteral("Thumb"),
                         std::nullopt, maxWidth, maxHeight);
    return std::nullopt;
}

std::optional<QString> EmbyUrls::getLogoImageUrl(const EmbyServer &server, const Item &item,
                                                 std::optional<double> maxWidth, std::optional<double> maxHeight)
{
    if (item.imageTags && item.imageTags->logo)
        return _imageUrl(server, item.id, *item.imageTags->logo, QStringLiteral("Logo"), std::nullopt, maxWidth,
                         maxHeight);
    if (item.parentLogoItemId && nonEmpty(item.parentLogoImageTag))
        return _imageUrl(server, *item.parentLogoItemId, *item.parentLogoImageTag, QStringLiteral("Logo"),
                         std::nullopt, maxWidth, maxHeight);
    return std::nullopt;
}

// The position in item.chapters is also the image number in the address, so the list must not be
// sorted or filtered before this call. An index out of range, or a chapter without a picture,
// gives nothing.
std::optional<QString> EmbyUrls::getChapterImageUrl(const EmbyServer &server, const Item &item, int chapterIndex,
                                                    std::optional<double> maxHeight, std::optional<double> maxWidth)
{
    if (!item.chapters || chapterIndex < 0 || chapterIndex >= item.chapters->size())
        return std::nullopt;
    const Chapter &chapter = item.chapters->at(chapterIndex);
    if (!nonEmpty(chapter.imageTag))
        return std::nullopt;
    return _imageUrl(server, item.id, *chapter.imageTag, QStringLiteral("Chapter"), chapterIndex, maxWidth,
                     maxHeight);
}

std::optional<QString> EmbyUrls::getPeopleImageUrl(const EmbyServer &server, const People &person,
                                                   std::optional<double> maxHeight, std::optional<double> maxWidth)
{
    if (person.primaryImageTag.isEmpty())
        return std::nullopt;
    // A person's picture is addressed like an item's, with the person's id in the item's place.
    return _imageUrl(server, person.id, person.primaryImageTag, QStringLiteral("Primary"), std::nullopt, maxWidth,
                     maxHeight);
}

std::optional<QString> EmbyUrls::getAvatarUrl(const EmbyServer &server, const std::optional<QString> &tag)
{
    // A login that cannot be read has no user id: the address would name no user.
    if (!nonEmpty(tag) || server.getUserId().isEmpty())
        return std::nullopt;
    return Repository::_generateUrl(server, httprules::addressWith(QStringLiteral("/emby/Users/%1/Images/Primary"), server.getUserId()))
        + QStringLiteral("?tag=") + httprules::encodedValue(*tag);
}

// A routing given by the caller wins over the server's own base; one with an empty address counts
// as none.
QString EmbyUrls::_base(const EmbyServer &server, const std::optional<ServerRouting> &routing)
{
    if (routing && !routing->url.isEmpty())
        return routing->url;
    return Repository::serverBase(server);
}

QString EmbyUrls::tokenKey(const EmbyServer &server)
{
    return server_dialect::tokenKey(server);
}

QString EmbyUrls::withJellyfinToken(const EmbyServer &server, const QString &address)
{
    return server_dialect::addressWithToken(server, address);
}

std::optional<QString> EmbyUrls::getMediaStreamUrl(const EmbyServer &server, const MediaStream &stream,
                                                   const std::optional<ServerRouting> &routing)
{
    if (!stream.deliveryUrl)
        return std::nullopt;
    // From here on `current` replaces the record passed in, so that the base and the token come
    // from the same one.
    const EmbyServer current = Repository::listServer(server);
    return withJellyfinToken(current, _base(current, routing) + *stream.deliveryUrl);
}

// The first case that applies wins: the source's own web address when direct links are on, the
// server's direct stream, its transcoding stream, a channel's plain path, and last a static stream
// address put together here. Reordering the cases changes what gets played for sources that offer
// several of them.
QString EmbyUrls::getPlayUrl(const EmbyServer &server, const QString &itemId, const MediaSource &mediaSource,
                             bool isTvChannel, const std::optional<ServerRouting> &routing)
{
    const EmbyServer current = Repository::listServer(server);
    const QString base = _base(current, routing);
    const ServerDirectory *directory = ServerDirectory::current();
    // Channels follow the directory's setting, which counts as off when there is no directory;
    // everything else follows the setting of the server itself.
    const bool directLink =
        isTvChannel ? (directory && directory->tvChannelDirectLinkPlay()) : current.strmDirectLinkPlay();
    const QString lowerPath = mediaSource.path.toLower();
    if (directLink && (lowerPath.startsWith(QLatin1String("http://")) || lowerPath.startsWith(QLatin1String("https://"))))
        return mediaSource.path;
    // Server-given stream paths are relative to the API root: "/emby" on Emby, the root on Jellyfin.
    const QString apiRoot = server_dialect::apiRoot(current);
    if (mediaSource.directStreamUrl)
        return withJellyfinToken(current, base + apiRoot + *mediaSource.directStreamUrl);
    // An unset supportsTranscoding counts as no, even when the source has a transcoding address.
    if (mediaSource.transcodingUrl && mediaSource.supportsTranscoding.value_or(false))
        return withJellyfinToken(current, base + apiRoot + *mediaSource.transcodingUrl);
    if (isTvChannel)
        return mediaSource.path;
    // The token is written in directly under the server's key, so withJellyfinToken is not needed
    // for this address. A source without an eTag leaves the Tag value empty.
    return base
        + httprules::addressWith(QStringLiteral("/Videos/%1/stream.%2?Static=true&mediaSourceId=%3&deviceId=%4&%5=%6&Tag=%7"),
                                 itemId, mediaSource.container, mediaSource.id, App::deviceId(), tokenKey(current),
                                 current.authenticate().accessToken, mediaSource.eTag.value_or(QString()));
}
