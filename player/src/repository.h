#pragma once
// Repository: the player's access to the media server. It owns the player's two HTTP clients (one
// for the media server, one for the danmaku service), keeps what the start-up data says about the
// server, and offers the server calls as coroutines returning a Result.
//
// Client identification goes both in the "Authorization" header and in the query; how paths and
// token items are spelled for Emby or Jellyfin is the business of ServerApi (serveraccess.h).
#include "danmurecords.h"
#include "httpclient.h"
#include "item.h"
#include "playbackdata.h"
#include "serveraccess.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelvo::player {

class Repository : public QObject
{
    Q_OBJECT
public:
    // The one repository of the player, created at the first call. It is parented to the
    // application object (when one exists) so that its network managers go before the application.
    static Repository *instance();

    explicit Repository(QObject *parent = nullptr);

    // The server access built once from the start-up record.
    void setup(const ServerAccess &access, const QJsonObject &deviceProfile, bool ignoreSsl);
    // The same from its parts (the token is then taken from the query items or the header).
    void setup(const QString &userAgent, const QString &authorization, const QString &baseUrl,
               const QVariantMap &queryParameters, const QJsonObject &deviceProfile, bool ignoreSsl,
               bool isJellyfin = false);

    HttpClient *embyClient() const { return _embyClient; }
    HttpClient *danmuClient() const { return _danmuClient; }
    // The server's access and its dialect helper.
    const ServerApi &api() const { return _api; }
    const ServerAccess &server() const { return _api.access(); }
    QString baseUrl() const { return _api.access().baseUrl; }
    QVariantMap queryParameters() const { return _api.access().queryParameters; }
    QJsonObject deviceProfile() const { return _deviceProfile; }
    bool isJellyfin() const { return _api.isJellyfin(); }

    // Shorthands of api(): ServerApi::apiPath, tokenQueryKey and query.
    QString apiPath(const QString &route) const { return _api.apiPath(route); }
    QString tokenQueryKey() const { return _api.tokenQueryKey(); }
    QVariantMap queryWith(const QVariantMap &callKeys) const { return _api.query(callKeys); }

    QCoro::Task<Result<QList<Item>>> getEpisodes(QString seriesId);
    QCoro::Task<Result<Item>> getItemInfo(QString userId, QString itemId);
    QCoro::Task<Result<QList<MediaSegment>>> getMediaSegments(QString itemId);
    QCoro::Task<Result<PlaybackInfo>> getPlaybackInfo(QString itemId, bool isPlayback,
                                                      std::optional<QString> mediaSourceId = std::nullopt,
                                                      std::optional<int> audioStreamIndex = std::nullopt,
                                                      std::optional<int> subtitleStreamIndex = std::nullopt);
    // No event: the start report; "Progress" or "Stopped" otherwise.
    QCoro::Task<Result<void>> updatePlayStatus(std::optional<QString> event, PlaybackProgressInfo info);

    // Danmaku service (DandanPlay API v2, signed) and the media server's danmaku plug-in; in
    // repository_danmu.cpp. The service calls fail at once while no application id and secret
    // are configured (danmucredentials.h).
    QCoro::Task<Result<DanmuAnimeData>> fetchDanmuAnime(DanmuUrl danmuUrl, QString keyword);
    QCoro::Task<Result<DanmuAnimeDetailsData>> fetchDanmuBangumi(QString baseUrl, QString bangumiId);
    // chConvert: 0 keep the text, 1 Simplified, 2 Traditional Chinese; other codes send none.
    QCoro::Task<Result<DanmuData>> fetchDanmuComments(QString baseUrl, qint64 episodeId, int chConvert);
    // fileSize in bytes, videoDuration in seconds; an empty hash matches by the file name only.
    QCoro::Task<Result<DanmuMatchData>> fetchDanmuMatch(QString baseUrl, QString fileHash, QString fileName,
                                                        qint64 fileSize, int videoDuration);
    QCoro::Task<Result<EmbyDanmuData>> fetchEmbyDanmu(QString itemId);
    // Lowercase hex MD5 of the stream's first 16 MiB (exactly those bytes, whatever the server
    // does with the range).
    QCoro::Task<Result<QString>> fetchFileHash(QString streamUrl);
    // The signature headers for a service request to url, with the current time.
    static QVariantMap danmuSignatureHeaders(const QString &url);
    // The service address of a call: base with a "/" appended when missing, resolved with path.
    static QString danmuServiceUrl(const QString &baseUrl, const QString &relativePath);

    static QList<Item> parseItemList(const QJsonObject &json);
    static QList<MediaSegment> parseMediaSegments(const QJsonObject &json);

private:
    QString url(const QString &path) const { return _api.rootUrl(path); }

    HttpClient *_embyClient = nullptr;
    HttpClient *_danmuClient = nullptr;
    ServerApi _api;
    QJsonObject _deviceProfile;
};

}   // namespace zelvo::player

using zelvo::player::Repository;   // see item.h (app has a repository of its own)
