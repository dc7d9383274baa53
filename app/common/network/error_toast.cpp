#include "common/network/error_toast.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include "common/network/network_context.h"
#include "utils/redact.h"

// ---- ToastUtil

ToastUtil &ToastUtil::instance()
{
    static ToastUtil *util = new ToastUtil(QCoreApplication::instance());
    return *util;
}

QString ToastUtil::toastText(const QString &input)
{
    QString text = input;
    if (text.size() > 1000)
        text = text.left(1000) + QStringLiteral("...");
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > 10)
        text = lines.mid(0, 10).join(QLatin1Char('\n')) + QStringLiteral("...");
    return text;
}

void ToastUtil::showToast(const QString &text, ToastSeverity severity)
{
    emit instance().toastRequested(toastText(redact::secrets(text)), severity);
}

// ---- native transport texts

QString HttpClientExceptionExtension::toastString(const NativeClientException &exception)
{
    using K = NativeClientException::Kind;
    if (exception.kind != K::connection && exception.kind != K::unclassified)
        return exception.toString();
    if (exception.message.isEmpty())
        return exception.toString();
    static const QRegularExpression rx(QStringLiteral(R"rx(Custom\s*{\s*kind:\s*(\w+),\s*error:\s*"([^"]+)"\s*})rx"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = rx.match(exception.message);
    if (!m.hasMatch())
        return exception.toString();
    const QString prefix = exception.kind == K::connection ? QStringLiteral("[ConnectionException] error:")
                                                           : QStringLiteral("[UnknownException] error:");
    return prefix + m.captured(2) + QStringLiteral(" kind:") + m.captured(1);
}

// ---- error texts

namespace ErrorExtension {

QString _findReasonPhrase(int statusCode)
{
    switch (statusCode) {
    case 100:
        return QStringLiteral("Continue");
    case 101:
        return QStringLiteral("Switching Protocols");
    case 200:
        return QStringLiteral("OK");
    case 201:
        return QStringLiteral("Created");
    case 202:
        return QStringLiteral("Accepted");
    case 203:
        return QStringLiteral("Non-Authoritative Information");
    case 204:
        return QStringLiteral("No Content");
    case 205:
        return QStringLiteral("Reset Content");
    case 206:
        return QStringLiteral("Partial Content");
    case 300:
        return QStringLiteral("Multiple Choices");
    case 301:
        return QStringLiteral("Moved Permanently");
    case 302:
        return QStringLiteral("Found");
    case 303:
        return QStringLiteral("See Other");
    case 304:
        return QStringLiteral("Not Modified");
    case 305:
        return QStringLiteral("Use Proxy");
    case 307:
        return QStringLiteral("Temporary Redirect");
    case 400:
        return QStringLiteral("Bad Request");
    case 401:
        return QStringLiteral("Unauthorized");
    case 402:
        return QStringLiteral("Payment Required");
    case 403:
        return QStringLiteral("Forbidden");
    case 404:
        return QStringLiteral("Not Found");
    case 405:
        return QStringLiteral("Method Not Allowed");
    case 406:
        return QStringLiteral("Not Acceptable");
    case 407:
        return QStringLiteral("Proxy Authentication Required");
    case 408:
        return QStringLiteral("Request Time-out");
    case 409:
        return QStringLiteral("Conflict");
    case 410:
        return QStringLiteral("Gone");
    case 411:
        return QStringLiteral("Length Required");
    case 412:
        return QStringLiteral("Precondition Failed");
    case 413:
        return QStringLiteral("Request Entity Too Large");
    case 414:
        return QStringLiteral("Request-URI Too Long");
    case 415:
        return QStringLiteral("Unsupported Media Type");
    case 416:
        return QStringLiteral("Requested range not satisfiable");
    case 417:
        return QStringLiteral("Expectation Failed");
    case 500:
        return QStringLiteral("Internal Server Error");
    case 501:
        return QStringLiteral("Not Implemented");
    case 502:
        return QStringLiteral("Bad Gateway");
    case 503:
        return QStringLiteral("Service Unavailable");
    case 504:
        return QStringLiteral("Gateway Time-out");
    case 505:
        return QStringLiteral("HTTP Version not supported");
    default:
        return QStringLiteral("Status ") + QString::number(statusCode);
    }
}

bool looksLikeHtml(const QString &text, const QString &contentType)
{
    const QString type = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    if (type == QLatin1String("text/html") || type == QLatin1String("application/xhtml+xml"))
        return true;
    const QString start = text.left(512).trimmed().left(64).toLower();
    return start.startsWith(QLatin1String("<!doctype html")) || start.startsWith(QLatin1String("<html"))
        || start.startsWith(QLatin1String("<head")) || start.startsWith(QLatin1String("<body"));
}

QString statusText(int statusCode, const QString &statusMessage)
{
    return QString::number(statusCode) + QStringLiteral(": ")
        + (statusMessage.isEmpty() ? _findReasonPhrase(statusCode) : statusMessage);
}

namespace {
QString withoutResponse(const HttpError &error)
{
    if (const NativeClientException *native = error.nativeException())
        return HttpClientExceptionExtension::toastString(*native);
    const QString cause = error.causeText();
    if (!cause.isEmpty())
        return cause;
    return error.message().isEmpty() ? error.toString() : error.message();
}
}   // namespace

std::optional<QString> toastText(const HttpError &error, bool skip401)
{
    try {
        const auto &response = error.response();
        if (!response)
            return redact::secrets(withoutResponse(error));
        if (response->statusCode == 401 && !skip401)
            return network_context::loginExpiredText();
        if (const Json *j = response->json(); j && j->is_object())
            return redact::secrets(QString::fromUtf8(json::dump(*j)));
        // A server's own message is shown; the page of an error (a proxy's "502 Bad Gateway",
        // a login portal) is not a message: its status says more.
        if (const auto *s = std::get_if<QString>(&response->data);
            s && !s->isEmpty() && !(response->statusCode && looksLikeHtml(*s, response->headers.value(QStringLiteral("content-type")))))
            return redact::secrets(*s);
        if (!response->statusCode) {
            switch (error.type()) {
            case HttpErrorType::connectionTimeout:
            case HttpErrorType::sendTimeout:
            case HttpErrorType::receiveTimeout:
                return QStringLiteral("Network connection timeout");
            default:
                return redact::secrets(withoutResponse(error));
            }
        }
        return statusText(*response->statusCode, response->statusMessage);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QString> toastText(const std::exception_ptr &error, bool skip401)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &e) {
        return toastText(e, skip401);
    } catch (const JsonError &e) {
        // The parser's own words ("[json.exception.parse_error.101] ... last read: '<'") tell the
        // user nothing; a record that misses a key names the key and stays as it is.
        if (e.detail().rfind(json::kMalformedPrefix, 0) == 0)
            return QStringLiteral("The answer is not valid JSON");
        return redact::secrets(QString::fromUtf8(e.what()));
    } catch (const std::exception &e) {
        return redact::secrets(QString::fromUtf8(e.what()));
    } catch (...) {
        return std::nullopt;
    }
}

void toast(const std::exception_ptr &error, bool skip401)
{
    if (const auto text = toastText(error, skip401))
        ToastUtil::showToast(*text, ToastSeverity::error);
}

void toast(const HttpError &error, bool skip401)
{
    if (const auto text = toastText(error, skip401))
        ToastUtil::showToast(*text, ToastSeverity::error);
}

}   // namespace ErrorExtension
