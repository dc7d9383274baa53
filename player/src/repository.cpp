/*
 * Sends the player's requests to the media server and turns the answers into typed results.
 * setup() stores the server access and device profile and configures both HTTP clients; it has to
 * run before a request, because addresses, query items and headers come from that stored access.
 * Each server call then follows one path: build the query, await the media server's client, and
 * return a failure for an unsuccessful response or an exception while parsing, otherwise a
 * success. The response travels with the result either way.
 */
#include "repository.h"
#include "objectguard.h"
#include "httprules/addressvalues.h"

#include "jsonutil.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>

#include <exception>

namespace zelvo::player {

namespace {

// Ids come from the server and the start-up file: keep them inside their path segment.
QString segment(const QString &id)
{
    return httprules::encodedValue(id);
}

QJsonObject bodyObject(const HttpClient::HttpResponse &response)
{
    // Not JSON, or not an object: an empty object, so the call still succeeds with defaults.
    return response.toJsonObject();
}

}   // namespace

Repository *Repository::instance()
{
    // The guarded pointer turns null when the application deletes its child, so a later call makes
    // a fresh repository instead of returning a dangling one. That new one knows no server until
    // setup() runs again.
    static QPointer<Repository> repository;
    if (!repository) {
        repository = new Repository(QCoreApplication::instance());
    }
    return repository;
}

Repository::Repository(QObject *parent)
    : QObject(parent)
{
    // Both clients are children of the repository and are deleted with it.
    _embyClient = new HttpClient(this);
    _danmuClient = new HttpClient(this);
}

void Repository::setup(const ServerAccess &access, const QJsonObject &deviceProfile, bool ignoreSsl)
{
    // Assigned first, because the default headers below are read from it.
    _api = ServerApi(access);
    _deviceProfile = deviceProfile;
    _embyClient->setUserAgent(access.userAgent);
    _embyClient->setDefaultHeaders(_api.headers());
    _embyClient->setIgnoreSsl(ignoreSsl);
    _danmuClient->setUserAgent(access.userAgent);   // keeps verifying certificates, sends no Authorization
}

void Repository::setup(const QString &userAgent, const QString &authorization, const QString &baseUrl,
                       const QVariantMap &queryParameters, const QJsonObject &deviceProfile, bool ignoreSsl,
                       bool isJellyfin)
{
    // Packs the parts into a start-up record, so both overloads derive the access through the same
    // conversion; fields not set here keep the record's defaults.
    QtPlaybackData data;
    data.userAgent = userAgent;
    data.authorization = authorization;
    data.embyServerUrl = baseUrl;
    data.queryParameters = queryParameters;
    data.isJellyfin = isJellyfin;
    setup(ServerAccess::fromPlaybackData(data), deviceProfile, ignoreSsl);
}

QList<Item> Repository::parseItemList(const QJsonObject &json)
{
    // "TotalRecordCount" is not needed: the episode list is asked for in one page.
    return jsonRecordList<Item>(json, QStringLiteral("Items"));
}

QList<MediaSegment> Repository::parseMediaSegments(const QJsonObject &json)
{
    return jsonRecordList<MediaSegment>(json, QStringLiteral("Items"));
}

// The call keys are built outside the coroutines: GCC 12 miscompiles initializer lists held in a
// coroutine frame.
static QVariantMap episodesKeys()
{
    return {
        {QStringLiteral("Fields"),
         QStringLiteral("Chapters,ProviderIds,PrimaryImageAspectRatio,CommunityRating,PremiereDate,Genres,Overview,"
                        "ProductionYear,People")},
        {QStringLiteral("EnableImageTypes"), QStringLiteral("Primary,Backdrop,Thumb,Logo")},
        {QStringLiteral("ImageTypeLimit"), 1},
    };
}

// Differs from the episode keys in asking for ExternalUrls and leaving out Chapters and People.
static QVariantMap itemKeys()
{
    return {
        {QStringLiteral("Fields"),
         QStringLiteral("ProviderIds,ExternalUrls,PrimaryImageAspectRatio,CommunityRating,PremiereDate,Genres,Overview,"
                        "ProductionYear")},
        {QStringLiteral("EnableImageTypes"), QStringLiteral("Primary,Backdrop,Thumb,Logo")},
        {QStringLiteral("ImageTypeLimit"), 1},
    };
}

static QVariantMap segmentKeys()
{
    return {{QStringLiteral("includeSegmentTypes"), QStringList{QStringLiteral("Intro"), QStringLiteral("Outro")}}};
}

static QVariantMap reportKeys()
{
    return {{QStringLiteral("reqformat"), QStringLiteral("json")}};
}

// The ids are taken by value in these coroutines: a reference could dangle once the call is
// suspended. Nothing after the await touches a member, so no guard is needed here; code added
// there that uses the repository would need one, as in getPlaybackInfo().
QCoro::Task<Result<QList<Item>>> Repository::getEpisodes(QString seriesId)
{
    const QVariantMap query = queryWith(episodesKeys());
    const auto response =
        co_await _embyClient->get(url(apiPath(QString::fromUtf8("/Shows/") + segment(seriesId) + QString::fromUtf8("/Episodes"))),
                                  QVariantMap(), query, -1);
    if (!response.isSuccess())
        co_return Result<QList<Item>>::failure(response.errorMessage(), response);
    try {
        co_return Result<QList<Item>>::success(parseItemList(bodyObject(response)), response);
    } catch (const std::exception &e) {
        co_return Result<QList<Item>>::failure(QString::fromUtf8("Failed to parse ItemList: %1").arg(QString::fromUtf8(e.what())),
                                               response);
    }
}

QCoro::Task<Result<Item>> Repository::getItemInfo(QString userId, QString itemId)
{
    const QVariantMap query = queryWith(itemKeys());
    const auto response = co_await _embyClient->get(
        url(apiPath(QString::fromUtf8("/Users/") + segment(userId) + QString::fromUtf8("/Items/") + segment(itemId))), QVariantMap(), query, -1);
    if (!response.isSuccess())
        co_return Result<Item>::failure(response.errorMessage(), response);
    try {
        // An unreadable body reaches the parser as an empty object, so success alone does not
        // prove that the server described the item.
        co_return Result<Item>::success(Item::fromJson(bodyObject(response)), response);
    } catch (const std::exception &e) {
        co_return Result<Item>::failure(QString::fromUtf8("Failed to parse Item: %1").arg(QString::fromUtf8(e.what())), response);
    }
}

QCoro::Task<Result<QList<MediaSegment>>> Repository::getMediaSegments(QString itemId)
{
    const QVariantMap query = queryWith(segmentKeys());
    // Media segments live outside the "/emby" tree on every server.
    const auto response = co_await _embyClient->get(url(QString::fromUtf8("/MediaSegments/") + segment(itemId)), QVariantMap(), query, -1);
    if (!response.isSuccess())
        co_return Result<QList<MediaSegment>>::failure(response.errorMessage(), response);
    try {
        co_return Result<QList<MediaSegment>>::success(parseMediaSegments(bodyObject(response)), response);
    } catch (const std::exception &e) {
        co_return Result<QList<MediaSegment>>::failure(
            QString::fromUtf8("Failed to parse MediaSegments: %1").arg(QString::fromUtf8(e.what())), response);
    }
}

// Posts the device profile with the choices of this call and reads the playable sources from the
// answer. It may ask twice, but not more: the second request passes false for isPlayback, which
// rules out another repeat.
QCoro::Task<Result<PlaybackInfo>> Repository::getPlaybackInfo(QString itemId, bool isPlayback,
                                                              std::optional<QString> mediaSourceId,
                                                              std::optional<int> audioStreamIndex,
                                                              std::optional<int> subtitleStreamIndex)
{
    // A copy, so the keys added for this call do not stay in the stored profile.
    QJsonObject body = _deviceProfile;
    body.insert(QString::fromUtf8("IsPlayback"), isPlayback);
    // Tests whether a value was given, not what it is: a stream index of 0 or -1 is still sent,
    // while an absent one leaves its key out of the body.
    if (mediaSourceId)
        body.insert(QString::fromUtf8("MediaSourceId"), *mediaSourceId);
    if (audioStreamIndex)
        body.insert(QString::fromUtf8("AudioStreamIndex"), *audioStreamIndex);
    if (subtitleStreamIndex)
        body.insert(QString::fromUtf8("SubtitleStreamIndex"), *subtitleStreamIndex);

    // Taken before the await, since the repository may be deleted while the request is under way.
    // In that case the repeat is skipped and the first answer is returned, even without sources.
    const ObjectGuard self(this);
    const auto response = co_await _embyClient->post(
        url(apiPath(QString::fromUtf8("/Items/") + segment(itemId) + QString::fromUtf8("/PlaybackInfo"))), QVariantMap(), queryWith(QVariantMap()),
        body, -1);
    if (!response.isSuccess())
        co_return Result<PlaybackInfo>::failure(response.errorMessage(), response);
    // Declared outside the try block because the check for missing sources below still needs it.
    PlaybackInfo info;
    try {
        info = PlaybackInfo::fromJson(bodyObject(response));
    } catch (const std::exception &e) {
        co_return Result<PlaybackInfo>::failure(
            QString::fromUtf8("Failed to parse PlaybackInfo: %1").arg(QString::fromUtf8(e.what())), response);
    }
    // Some servers answer a playback request for an item they will not play directly without
    // sources; asking once more as a plain information request gives them.
    if (isPlayback && info.MediaSources.isEmpty() && self)
        co_return co_await self->getPlaybackInfo(itemId, false, mediaSourceId, audioStreamIndex, subtitleStreamIndex);
    co_return Result<PlaybackInfo>::success(std::move(info), response);
}

// Reports playback to the server. Only the outcome of the request counts; the answer's body is not
// read.
QCoro::Task<Result<void>> Repository::updatePlayStatus(std::optional<QString> event, PlaybackProgressInfo info)
{
    QString path = apiPath(QString::fromUtf8("/Sessions/Playing"));
    // Without an event the path stays "/Sessions/Playing"; "Progress" makes it
    // "/Sessions/Playing/Progress". Unlike the ids, the event is appended without encoding, so it
    // must be a plain path word.
    if (event)
        path += QLatin1Char('/') + *event;
    const QJsonObject body = info.toJson();
    const auto response =
        co_await _embyClient->post(url(path), QVariantMap(), queryWith(reportKeys()), body, -1);
    if (!response.isSuccess())
        co_return Result<void>::failure(response.errorMessage(), response);
    co_return Result<void>::success(response);
}

}   // namespace zelvo::player
