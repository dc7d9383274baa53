#pragma once
// HttpClient: the player's own HTTP client for the media server and the danmaku service (the video
// stream is fetched by libmpv). Every call is a coroutine that always ends in an HttpResponse value
// describing the outcome, never an exception or an error signal: network errors, HTTP errors, TLS
// failures and time-outs (408 "Request timeout") alike. It adds default headers to every request,
// builds the query from a map, applies the certificate policy and logs requests and answers with
// credentials masked.
//
// It keeps the rules both programs share (httprules): only 307 and 308 are followed, at most 10
// times, and none of the server's credentials go to another origin; a header value with a line
// break is refused before anything is sent; an answer that stops for longer than the silence limit
// or grows past kMaxBufferedAnswerBytes is given up and nothing of it is kept.
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QNetworkReply>
#include <QObject>
#include <QSslError>
#include <QString>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <stdexcept>

#include "httprules/answerguard.h"

class QNetworkAccessManager;
class QNetworkRequest;

namespace zelvo::player {

// How long the player waits for the next data of an answer or a stream before the user hears of it
// (an answer that stays silent this long is given up): the main program's receive time-out.
inline constexpr std::chrono::milliseconds kReceiveTimeout{15000};

class HttpClient : public QObject
{
    Q_OBJECT
public:
    enum Method { Get = 0,
                  Post = 1,
                  Put = 2,
                  Delete = 3,
                  Patch = 4 };

    struct HttpResponse
    {
        int statusCode = 0;   // 408 on time-out, 0 when there is no HTTP status
        QByteArray body;
        QString errorString;    // Qt's error text (credentials masked) or the client's own
        int networkError = 0;   // QNetworkReply::NetworkError; 0 when the transfer worked
        QVariantMap headers;    // response headers, a later duplicate replaces an earlier one
        qint64 elapsedMs = 0;

        // Success: no network error and a 2xx status.
        bool isSuccess() const { return networkError == 0 && statusCode >= 200 && statusCode <= 299; }
        // The server's own text when the body has one, else "Request failed: <error> (Status: <code>)".
        QString errorMessage() const;
        // The body as a JSON object; empty when it is not one.
        QJsonObject toJsonObject() const;
    };

    explicit HttpClient(QObject *parent = nullptr);

    void setUserAgent(const QString &userAgent);
    // Merged key by key into the defaults: a key in both takes the new value.
    void setDefaultHeaders(const QVariantMap &headers);
    void setIgnoreSsl(bool ignore);

    // Settings that the player leaves at their defaults.
    void setTimeout(int ms) { _timeout = ms; }
    int timeout() const { return _timeout; }
    // How long an answer may stay silent and how large it may grow (the whole-answer limit is the
    // time-out above); the timers come from `timers` (none: the system's).
    void setAnswerLimits(std::chrono::milliseconds silence, qint64 maxBytes, TimerSource *timers = nullptr);
    httprules::AnswerLimits answerLimits() const { return _answerLimits; }
    void setLoggingEnabled(bool on) { _loggingEnabled = on; }
    void setLogLevel(int level) { _logLevel = level; }   // 1 critical .. 4 debug
    QVariantMap defaultHeaders() const { return _defaultHeaders; }
    bool ignoreSsl() const { return _ignoreSsl; }

    // headers: added to the defaults for this request only; params: the query (a QStringList value
    // repeats its key). A time-out below 1 ms means the client's time-out (60000 ms).
    QCoro::Task<HttpResponse> get(QString url, QVariantMap headers = {}, QVariantMap params = {}, int timeoutMs = -1);
    QCoro::Task<HttpResponse> post(QString url, QVariantMap headers, QVariantMap params, QByteArray body,
                                   int timeoutMs = -1);
    QCoro::Task<HttpResponse> post(QString url, QVariantMap headers, QVariantMap params, QJsonObject body,
                                   int timeoutMs = -1);
    // Any method code; codes outside 0..4 give a "Failed to create network request" response.
    QCoro::Task<HttpResponse> request(int method, QString url, QByteArray body = {}, QVariantMap params = {},
                                      QVariantMap headers = {}, int timeoutMs = -1);

    // The address with the query built from params in key order (unchanged when params is empty).
    static QString urlWithQuery(const QString &url, const QVariantMap &params);
    // Masks credentials in a text bound for a log or a user (the shared rules of redact::secrets).
    static QString redact(const QString &text);

signals:
    void requestFinished(const QString &url, const HttpClient::HttpResponse &response);
    void requestStarted(const QString &url);
    // The request has been written to the connection (Qt's QNetworkReply::requestSent).
    void requestSent(const QString &url);
    // Some of the answer has come (its head or body bytes), however little: the server is not
    // silent.
    void dataReceived(const QString &url);

private slots:
    void onSslErrors(const QList<QSslError> &errors);

private:
    // The request to `address` with the default and the extra headers; without the credential
    // headers when `credentials` is false (after a redirect to another origin).
    QNetworkRequest buildRequest(const QUrl &address, const QVariantMap &headers, bool credentials) const;
    HttpResponse makeResponse(QNetworkReply *reply, qint64 elapsedMs, QByteArray body) const;
    void logRequest(const QString &method, const QString &url, const QVariantMap &headers, const QByteArray &body);
    void logResponse(const QString &method, const QString &url, const HttpResponse &response);
    void log(int level, const QString &text);
    QString formatBody(const QByteArray &body, const QString &contentType) const;
    QString formatMap(const QVariantMap &map) const;

    void retireManager();

    QNetworkAccessManager *_manager = nullptr;
    QList<QNetworkAccessManager *> _retired;   // replaced after an answer was given up for its silence
    QVariantMap _defaultHeaders;
    int _timeout = 60000;
    bool _ignoreSsl = false;
    bool _loggingEnabled = true;
    int _logLevel = 4;
    httprules::AnswerLimits _answerLimits{kReceiveTimeout, std::chrono::milliseconds(0),
                                          httprules::kMaxBufferedAnswerBytes};
    TimerSource *_timers = nullptr;
};

}   // namespace zelvo::player

// See item.h (app has an HTTP client of its own).
using zelvo::player::HttpClient;

Q_DECLARE_METATYPE(HttpClient::HttpResponse)

namespace zelvo::player {

// The outcome of one server or service call: the value or an error text, always with the response
// that produced it. Callers test isSuccess() before value().
template <typename T>
struct Result
{
    std::optional<T> data;
    QString error;
    HttpClient::HttpResponse response;

    static Result success(T value, const HttpClient::HttpResponse &response)
    {
        Result r;
        r.data = std::move(value);
        r.response = response;
        return r;
    }
    static Result failure(const QString &message, const HttpClient::HttpResponse &response)
    {
        Result r;
        r.error = message;
        r.response = response;
        return r;
    }
    bool isSuccess() const { return data.has_value() && error.isEmpty(); }
    const T &value() const
    {
        if (!data)
            throw std::runtime_error(error.toUtf8().toStdString());
        return *data;
    }
};

template <>
struct Result<void>
{
    QString error;
    HttpClient::HttpResponse response;

    static Result success(const HttpClient::HttpResponse &response)
    {
        Result r;
        r.response = response;
        return r;
    }
    static Result failure(const QString &message, const HttpClient::HttpResponse &response)
    {
        Result r;
        r.error = message;
        r.response = response;
        return r;
    }
    bool isSuccess() const { return error.isEmpty(); }
};

}   // namespace zelvo::player

using zelvo::player::Result;
