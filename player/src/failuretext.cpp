#include "failuretext.h"

#include "failuretexts/texts.h"
#include "httprules/status.h"
#include "showntext/showntext.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

namespace zelvo::player {

namespace {

// The longest server message shown as it is; a longer one is not a short sentence.
constexpr qsizetype kMaxMessageLength = 200;

QString header(const HttpClient::HttpResponse &response, const QString &name)
{
    for (auto it = response.headers.constBegin(); it != response.headers.constEnd(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    }
    return {};
}

// The server's own short message in a failed answer's body, or nothing.
QString serverMessage(const HttpClient::HttpResponse &response)
{
    const QString text = QString::fromUtf8(response.body).trimmed();
    if (text.isEmpty() || httprules::looksLikeHtml(text, header(response, QStringLiteral("Content-Type"))))
        return {};
    QString message = showntext::plain(text);
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(response.body, &error);
    if (error.error == QJsonParseError::NoError) {
        message.clear();
        const QJsonObject object = json.object();
        for (const char *key : {"Message", "message", "ErrorMessage", "error", "detail", "title"}) {
            if (const QJsonValue value = object.value(QLatin1String(key)); value.isString()) {
                message = showntext::plain(value.toString()).trimmed();
                break;
            }
        }
    }
    if (message.contains(QLatin1Char('\n')) || message.size() > kMaxMessageLength)
        return {};
    return HttpClient::redact(message);
}

}   // namespace

QString failureText(const HttpClient::HttpResponse &response)
{
    // An answer came with an error status (a response the client made up itself has no headers).
    if (response.statusCode >= 300 && !response.headers.isEmpty()) {
        const QString reason = httprules::reasonPhrase(response.statusCode);
        QString text = QString::number(response.statusCode) + QStringLiteral(": ") + reason;
        const QString message = response.statusCode == 401 ? failuretexts::loginExpired() : serverMessage(response);
        if (!message.isEmpty() && message.compare(reason, Qt::CaseInsensitive) != 0)
            text += QLatin1Char('\n') + message;
        return text;
    }
    if (response.networkError == QNetworkReply::TimeoutError && response.errorString == QLatin1String("Request timeout"))
        return failuretexts::networkTimeout();
    // Qt's "Connection refused" is English whatever the interface's language.
    if (response.networkError == QNetworkReply::ConnectionRefusedError)
        return failuretexts::connectionRefused();
    if (!response.errorString.isEmpty())
        return HttpClient::redact(response.errorString);
    return response.errorMessage();
}

QString notJsonText(int status)
{
    return QString::number(status) + QStringLiteral(": ") + failuretexts::answerNotJson();
}

QString stillWaitingText(std::chrono::milliseconds waited)
{
    return failuretexts::stillWaiting(waited.count() / 1000);
}

}   // namespace zelvo::player
