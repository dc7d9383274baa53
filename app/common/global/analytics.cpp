/*
 * Posts named events as JSON under a random id that is kept between runs. The settings decide at
 * construction whether the sender is on; init() then has to load or make the id, because
 * sendEvent() returns false without one. A failure in either clears _enabled, and later calls
 * return at once. Both can be suspended while the sender is destroyed, so they test a guard before
 * touching members again.
 */
#include "common/global/analytics.h"
#include "common/state/holder_guard.h"

#include "common/global/storage_util.h"
#include "timedwait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrlQuery>
#include <QUuid>

#ifndef ZELVO_GA_MEASUREMENT_ID
#define ZELVO_GA_MEASUREMENT_ID ""
#endif
#ifndef ZELVO_GA_API_SECRET
#define ZELVO_GA_API_SECRET ""
#endif
#ifndef ZELVO_GA_ENDPOINT
#define ZELVO_GA_ENDPOINT "https://www.google-analytics.com/mp/collect"
#endif

AnalyticsConfig AnalyticsConfig::fromBuildAndEnvironment()
{
    AnalyticsConfig config;
    config.measurementId = QStringLiteral(ZELVO_GA_MEASUREMENT_ID);
    config.apiSecret = QStringLiteral(ZELVO_GA_API_SECRET);
    config.endpoint = QUrl(QStringLiteral(ZELVO_GA_ENDPOINT));
    // A variable that is set but empty still replaces the build's value, so an empty id or secret
    // turns the sender off.
    if (qEnvironmentVariableIsSet("ZELVO_GA_MEASUREMENT_ID"))
        config.measurementId = qEnvironmentVariable("ZELVO_GA_MEASUREMENT_ID");
    if (qEnvironmentVariableIsSet("ZELVO_GA_API_SECRET"))
        config.apiSecret = qEnvironmentVariable("ZELVO_GA_API_SECRET");
    if (qEnvironmentVariableIsSet("ZELVO_GA_ENDPOINT"))
        config.endpoint = QUrl(qEnvironmentVariable("ZELVO_GA_ENDPOINT"));
    return config;
}

// _enabled is computed from the member _config, not from the parameter, which has been moved from
// by then; this relies on _config being declared first.
AnalyticsSender::AnalyticsSender(AnalyticsConfig config, QObject *parent)
    : QObject(parent), _config(std::move(config)), _enabled(_config.isEnabled())
{
    _readUserId = [] { return StorageUtil::getString(QString::fromLatin1(userIdKey)); };
    // The result of the write is dropped: an id that could not be stored still serves this run.
    _writeUserId = [](QString id) -> QCoro::Task<> {
        QCoro::Task<bool> writing = StorageUtil::putString(QString::fromLatin1(userIdKey), id);
        co_await writing;
    };
}

// Call this before init(), which is where both functions are used.
void AnalyticsSender::setUserIdStore(UserIdReader read, UserIdWriter write)
{
    _readUserId = std::move(read);
    _writeUserId = std::move(write);
}

QCoro::Task<> AnalyticsSender::init()
{
    if (!_enabled)
        co_return;
    const ObjectGuard self(this);
    try {
        const std::optional<QString> stored = co_await _readUserId();
        if (!self)
            co_return;
        // A stored text that does not parse as a UUID is replaced like a missing one.
        if (stored && !QUuid::fromString(*stored).isNull()) {
            _userId = *stored;
        } else {
            const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces);
            QCoro::Task<> writing = _writeUserId(made);
            co_await writing;
            if (!self)
                co_return;
            // Set only after the write has ended, so a write that throws leaves the id empty and
            // the sender off.
            _userId = made;
        }
    } catch (...) {
        if (self)
            _enabled = false;
    }
}

QCoro::Task<bool> AnalyticsSender::sendEvent(QString name)
{
    if (!_enabled || _userId.isEmpty())
        co_return false;
    const ObjectGuard self(this);
    if (!_network)
        _network = new QNetworkAccessManager(this);

    QUrl url = _config.endpoint;
    // Starts from the endpoint's own query, so its items are kept: "a=1" becomes
    // "a=1&measurement_id=...&api_secret=...".
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("measurement_id"), _config.measurementId);
    query.addQueryItem(QStringLiteral("api_secret"), _config.apiSecret);
    url.setQuery(query);

    QJsonObject event{{QStringLiteral("name"), name}, {QStringLiteral("params"), QJsonObject()}};
    QJsonObject body{{QStringLiteral("client_id"), _userId},
                     {QStringLiteral("user_id"), _userId},
                     {QStringLiteral("events"), QJsonArray{event}}};

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(int(_config.timeout.count()));
    // The reply belongs to the manager and the manager to this sender, so destroying the sender
    // during the wait deletes the reply and nulls this pointer.
    QPointer<QNetworkReply> reply = _network->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QNetworkReply *raw = reply.data();
    QCoro::Task<bool> finishing =
        zelvo::untilFinishedOrTime(raw, _config.timeout);
    const bool done = co_await std::move(finishing);
    if (!reply)
        co_return false;
    // Deletion waits for the event loop, so the reply can still be aborted and read below.
    reply->deleteLater();
    if (!done)
        reply->abort();
    // Without an HTTP response the attribute is empty and reads as 0, which fails the range test;
    // 204 passes.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = done && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    if (!ok && self)
        _enabled = false;   // off for the rest of the run
    co_return ok;
}
