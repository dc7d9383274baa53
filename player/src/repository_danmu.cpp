// Repository's danmaku calls: the DandanPlay API v2 (anime search, bangumi details, comments,
// match), each signed with the application id and secret; the media server's danmaku plug-in; and
// the MD5 of the first 16 MiB of the playing stream that the match uses.
#include "danmucredentials.h"
#include "objectguard.h"
#include "failuretexts/texts.h"
#include "httprules/redirects.h"
#include "httprules/addressvalues.h"
#include "repository.h"
#include "timedwait.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

#include <chrono>
#include <exception>
#include <memory>

namespace zelvo::player {

namespace {

constexpr qint64 HashBytes = 16 * 1024 * 1024;   // the part of the stream that is hashed
constexpr qint64 ErrorBodyBytes = 64 * 1024;     // enough of an error answer for its text
constexpr int MaxRedirects = 5;

HttpClient::HttpResponse credentialsMissingResponse()
{
    static bool logged = false;
    if (!logged) {
        logged = true;
        qWarning().noquote() << DanmuCredentials::missingText();
    }
    HttpClient::HttpResponse r;
    r.errorString = DanmuCredentials::missingText();
    return r;
}

// Reads a service answer into its record. A network error or a non-2xx status is the answer's
// error text; a body that is not a JSON object reads as defaults and still succeeds.
template <typename T>
Result<T> readAnswer(const HttpClient::HttpResponse &response, const char *recordName)
{
    if (!response.isSuccess())
        return Result<T>::failure(response.errorMessage(), response);
    try {
        return Result<T>::success(T::fromJson(response.toJsonObject()), response);
    } catch (const std::exception &e) {
        return Result<T>::failure(QStringLiteral("Failed to parse %1: %2")
                                      .arg(QString::fromLatin1(recordName), QString::fromUtf8(e.what())),
                                  response);
    }
}

// The same on a worker thread, for answers that may hold tens of thousands of comments (megabytes
// of JSON): the GUI thread goes on meanwhile. Touches nothing but the response.
template <typename T>
QCoro::Task<Result<T>> readAnswerAside(HttpClient::HttpResponse response, const char *recordName)
{
    if (!response.isSuccess())
        co_return readAnswer<T>(response, recordName);
    QFuture<Result<T>> reading =
        QtConcurrent::run([response = std::move(response), recordName] { return readAnswer<T>(response, recordName); });
    co_return co_await reading;
}

QVariantMap animeQuery(const QString &keyword)
{
    return {{QStringLiteral("keyword"), keyword}};
}

QVariantMap commentsQuery(int chConvert)
{
    QVariantMap query{{QStringLiteral("withRelated"), QStringLiteral("true")}};
    if (chConvert >= 0 && chConvert <= 2)
        query.insert(QStringLiteral("chConvert"), QString::number(chConvert));
    return query;
}

QVariantMap embyDanmuQuery()
{
    return {{QStringLiteral("option"), QStringLiteral("GetJsonById")}};
}

QJsonObject matchBody(const QString &fileHash, const QString &fileName, qint64 fileSize, int videoDuration)
{
    const bool hashed = !fileHash.isEmpty();
    QJsonObject body;
    body.insert(QStringLiteral("fileHash"), hashed ? fileHash : QString(32, QLatin1Char('0')));
    body.insert(QStringLiteral("fileName"), fileName);
    body.insert(QStringLiteral("fileSize"), fileSize);
    body.insert(QStringLiteral("videoDuration"), videoDuration);
    body.insert(QStringLiteral("matchMode"), hashed ? QStringLiteral("hashAndFileName") : QStringLiteral("fileNameOnly"));
    return body;
}

struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// What one streamed hash request has seen so far.
struct HashTransfer
{
    QCryptographicHash md5{QCryptographicHash::Md5};
    qint64 hashed = 0;
    QByteArray errorBody;
    bool limitReached = false;
};

}   // namespace

QString Repository::danmuServiceUrl(const QString &baseUrl, const QString &relativePath)
{
    QString base = baseUrl;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return QUrl(base).resolved(QUrl(relativePath)).toString();
}

QVariantMap Repository::danmuSignatureHeaders(const QString &url)
{
    return ::danmuSignatureHeaders(DanmuCredentials::current(), url, QDateTime::currentSecsSinceEpoch());
}

QCoro::Task<Result<DanmuAnimeData>> Repository::fetchDanmuAnime(DanmuUrl danmuUrl, QString keyword)
{
    if (!DanmuCredentials::current().isValid())
        co_return Result<DanmuAnimeData>::failure(DanmuCredentials::missingText(), credentialsMissingResponse());
    const QString url = danmuServiceUrl(danmuUrl.url, QStringLiteral("api/v2/search/anime"));
    const QVariantMap headers = danmuSignatureHeaders(url);
    const QVariantMap query = animeQuery(keyword);
    const HttpClient::HttpResponse response = co_await _danmuClient->get(url, headers, query, -1);
    Result<DanmuAnimeData> result = readAnswer<DanmuAnimeData>(response, "DanmuAnimeData");
    if (result.data) {
        // Later calls for these hits go to the address that found them.
        for (DanmuAnime &anime : result.data->animes)
            anime.danmuUrl = danmuUrl;
    }
    co_return result;
}

QCoro::Task<Result<DanmuAnimeDetailsData>> Repository::fetchDanmuBangumi(QString baseUrl, QString bangumiId)
{
    if (!DanmuCredentials::current().isValid())
        co_return Result<DanmuAnimeDetailsData>::failure(DanmuCredentials::missingText(), credentialsMissingResponse());
    const QString url = danmuServiceUrl(baseUrl, QStringLiteral("api/v2/bangumi/") + httprules::encodedValue(bangumiId));
    const QVariantMap headers = danmuSignatureHeaders(url);
    const HttpClient::HttpResponse response = co_await _danmuClient->get(url, headers, QVariantMap(), -1);
    co_return readAnswer<DanmuAnimeDetailsData>(response, "DanmuAnimeDetailsData");
}

QCoro::Task<Result<DanmuData>> Repository::fetchDanmuComments(QString baseUrl, qint64 episodeId, int chConvert)
{
    if (!DanmuCredentials::current().isValid())
        co_return Result<DanmuData>::failure(DanmuCredentials::missingText(), credentialsMissingResponse());
    const QString url = danmuServiceUrl(baseUrl, QStringLiteral("api/v2/comment/") + QString::number(episodeId));
    const QVariantMap headers = danmuSignatureHeaders(url);
    const QVariantMap query = commentsQuery(chConvert);
    HttpClient::HttpResponse response = co_await _danmuClient->get(url, headers, query, -1);
    QCoro::Task<Result<DanmuData>> reading = readAnswerAside<DanmuData>(std::move(response), "DanmuData");
    co_return co_await reading;
}

QCoro::Task<Result<DanmuMatchData>> Repository::fetchDanmuMatch(QString baseUrl, QString fileHash, QString fileName,
                                                                qint64 fileSize, int videoDuration)
{
    if (!DanmuCredentials::current().isValid())
        co_return Result<DanmuMatchData>::failure(DanmuCredentials::missingText(), credentialsMissingResponse());
    const QString url = danmuServiceUrl(baseUrl, QStringLiteral("api/v2/match"));
    const QVariantMap headers = danmuSignatureHeaders(url);
    const QJsonObject body = matchBody(fileHash, fileName, fileSize, videoDuration);
    const HttpClient::HttpResponse response = co_await _danmuClient->post(url, headers, QVariantMap(), body, -1);
    co_return readAnswer<DanmuMatchData>(response, "DanmuMatchData");
}

QCoro::Task<Result<EmbyDanmuData>> Repository::fetchEmbyDanmu(QString itemId)
{
    // Resolved against the server address as it is (no "/" appended first). The id is kept inside
    // its path segment.
    const QString relative =
        QStringLiteral("emby/api/danmu/") + httprules::encodedValue(itemId);
    const QString url = QUrl(baseUrl()).resolved(QUrl(relative)).toString();
    const QVariantMap query = embyDanmuQuery();
    HttpClient::HttpResponse response = co_await _embyClient->get(url, QVariantMap(), query, -1);
    QCoro::Task<Result<EmbyDanmuData>> reading = readAnswerAside<EmbyDanmuData>(std::move(response), "EmbyDanmuData");
    co_return co_await reading;
}

QCoro::Task<Result<QString>> Repository::fetchFileHash(QString streamUrl)
{
    // Streamed rather than through HttpClient::get: a server that ignores the range would send the
    // whole file, and only the first 16 MiB may be read and hashed. Redirects are followed here, so
    // that the media server's credentials go only to the media server itself.
    const ObjectGuard self(this);
    const QVariantMap defaultHeaders = _embyClient->defaultHeaders();
    const bool ignoreSsl = _embyClient->ignoreSsl();
    const QUrl serverUrl(baseUrl());
    QDeadlineTimer deadline(std::chrono::milliseconds(_embyClient->timeout()));

    // The transfer's own manager lives as long as this call, not as long as the repository: were
    // it the repository's child, its going would delete the reply under the waiting coroutine,
    // which would then never resume. The repository's end aborts the transfer instead.
    std::unique_ptr<QNetworkAccessManager, DeleteLater> manager(new QNetworkAccessManager);

    QUrl url(streamUrl);
    for (int hop = 0; hop <= MaxRedirects; ++hop) {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        const bool ownServer = !url.host().isEmpty() && !httprules::isCrossOrigin(url, serverUrl);
        for (auto it = defaultHeaders.constBegin(); it != defaultHeaders.constEnd(); ++it) {
            if (!ownServer && httprules::isCredentialHeader(it.key()))
                continue;
            request.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());
        }
        request.setRawHeader("Range", "bytes=0-" + QByteArray::number(HashBytes - 1));
        if (QSslSocket::supportsSsl()) {
            QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
            ssl.setPeerVerifyMode(ignoreSsl ? QSslSocket::VerifyNone : QSslSocket::VerifyPeer);
            request.setSslConfiguration(ssl);
        }

        QNetworkReply *raw = manager->get(request);
        QPointer<QNetworkReply> reply(raw);
        raw->setReadBufferSize(1024 * 1024);
        if (ignoreSsl)
            QObject::connect(raw, &QNetworkReply::sslErrors, raw, [raw](const QList<QSslError> &) { raw->ignoreSslErrors(); });

        auto transfer = std::make_shared<HashTransfer>();
        const auto drain = [transfer, raw]() {
            const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status < 200 || status > 299) {
                // Keep a little of an error answer for its message; drop the rest.
                const QByteArray chunk = raw->readAll();
                if (transfer->errorBody.size() < ErrorBodyBytes)
                    transfer->errorBody += chunk.left(ErrorBodyBytes - transfer->errorBody.size());
                return;
            }
            while (raw->bytesAvailable() > 0 && !transfer->limitReached) {
                const QByteArray chunk = raw->read(qMin<qint64>(raw->bytesAvailable(), HashBytes - transfer->hashed));
                if (chunk.isEmpty())
                    break;
                transfer->md5.addData(chunk);
                transfer->hashed += chunk.size();
                if (transfer->hashed >= HashBytes) {
                    transfer->limitReached = true;
                    // Stop the transfer outside this signal; anything arriving meanwhile is ignored.
                    QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
                }
            }
        };
        QObject::connect(raw, &QNetworkReply::readyRead, raw, drain);
        QObject::connect(this, &QObject::destroyed, raw, &QNetworkReply::abort);

        const qint64 left = qMax<qint64>(1, deadline.remainingTime());
        QCoro::Task<bool> finishing = zelvo::untilFinishedOrTime(raw, std::chrono::milliseconds(left));
        const bool finished = co_await std::move(finishing);
        if (!self || !reply) {
            HttpClient::HttpResponse canceled;
            canceled.networkError = QNetworkReply::OperationCanceledError;
            canceled.errorString = QStringLiteral("Operation canceled");
            co_return Result<QString>::failure(canceled.errorMessage(), canceled);
        }
        HttpClient::HttpResponse response;
        response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        for (const auto &pair : reply->rawHeaderPairs())
            response.headers.insert(QString::fromUtf8(pair.first), QString::fromUtf8(pair.second));
        if (!finished) {
            reply->abort();
            reply->deleteLater();
            response.statusCode = 408;
            response.networkError = QNetworkReply::TimeoutError;
            response.errorString = QStringLiteral("Request timeout");
            co_return Result<QString>::failure(response.errorMessage(), response);
        }
        if (!transfer->limitReached)
            drain();
        reply->deleteLater();

        if (!transfer->limitReached && reply->error() != QNetworkReply::NoError) {
            response.networkError = reply->error();
            response.errorString = HttpClient::redact(reply->errorString());
        }
        if (response.statusCode >= 300 && response.statusCode <= 399 && response.networkError == 0) {
            const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
            if (target.isValid() && hop < MaxRedirects) {
                url = url.resolved(target);
                continue;
            }
        }
        if (!response.isSuccess()) {
            response.body = transfer->errorBody;
            co_return Result<QString>::failure(response.errorMessage(), response);
        }
        if (transfer->hashed == 0)
            co_return Result<QString>::failure(QStringLiteral("Data is empty"), response);
        co_return Result<QString>::success(QString::fromLatin1(transfer->md5.result().toHex()), response);
    }
    HttpClient::HttpResponse tooMany;
    tooMany.networkError = QNetworkReply::TooManyRedirectsError;
    tooMany.errorString = failuretexts::tooManyRedirects();
    co_return Result<QString>::failure(tooMany.errorMessage(), tooMany);
}

}   // namespace zelvo::player
