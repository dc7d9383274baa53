/*
 * Turns a failure into one text and hands it to the listeners of toastRequested. A stored
 * exception is unpacked by type; an HttpError is read from its response body, then its status, or
 * from its cause when there is no response. showToast masks and cuts whatever text it is given
 * before emitting it. A failure that yields no text shows no toast.
 */
#include "common/network/error_toast.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include "common/network/network_context.h"
#include "failuretexts/texts.h"
#include "httprules/status.h"
#include "showntext/showntext.h"
#include "utils/redact.h"

// ---- ToastUtil

ToastUtil &ToastUtil::instance()
{
    // The application object owns the instance and deletes it, but this pointer is not reset, so
    // no toast may be shown after that object is gone.
    static ToastUtil *util = new ToastUtil(QCoreApplication::instance());
    return *util;
}

// Characters are cut first, then lines. A text of 1,500 characters on 30 equal lines shrinks to
// 1,000 characters on about 20 lines, then to 10 lines; the first "..." goes with the dropped
// tail, so one remains. Exactly 1,000 characters or 10 lines stay whole.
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
    // Plain first: an invisible character inside a key's name would hide it from the masking.
    const QString whole = redact::secrets(showntext::plain(text));
    // The cut comes after the masking: cutting first could split a secret and leave a piece that
    // the masking no longer recognises.
    emit instance().toastRequested(toastText(whole), severity, whole);
}

// ---- native transport texts

QString HttpClientExceptionExtension::toastString(const NativeClientException &exception)
{
    using K = NativeClientException::Kind;
    if (exception.kind != K::connection && exception.kind != K::unclassified)
        return exception.toString();
    if (exception.message.isEmpty())
        return exception.toString();
    // Lifts the inner error out of a wrapped one: Custom { kind: TimedOut, error: "no answer" } on
    // a connection failure becomes [ConnectionException] error:no answer kind:TimedOut. A message
    // of another form falls back to toString().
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
    return httprules::reasonPhrase(statusCode);
}

bool looksLikeHtml(const QString &text, const QString &contentType)
{
    return httprules::looksLikeHtml(text, contentType);
}

QString statusText(int statusCode, const QString &statusMessage)
{
    return QString::number(statusCode) + QStringLiteral(": ")
        + (statusMessage.isEmpty() ? _findReasonPhrase(statusCode) : statusMessage);
}

namespace {
// What a server wrote, as it may be shown.
QString fromServer(const QString &text)
{
    return redact::secrets(showntext::plain(text));
}

// Goes from the most specific text to the least: the transport failure, the cause, the error's
// message, then its toString().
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
        // With skip401 set, a 401 is treated like any other status, so the server's own answer can
        // be shown.
        if (response->statusCode == 401 && !skip401)
            return network_context::loginExpiredText();
        // Only a JSON object is shown as JSON; an array or a number goes on to the rules below.
        if (const Json *j = response->json(); j && j->is_object())
            return fromServer(QString::fromUtf8(json::dump(*j)));
        // A server's own message is shown; the page of an error (a proxy's "502 Bad Gateway",
        // a login portal) is not a message: its status says more.
        if (const auto *s = std::get_if<QString>(&response->data);
            s && !s->isEmpty() && !(response->statusCode && looksLikeHtml(*s, response->headers.value(QStringLiteral("content-type")))))
            return fromServer(*s);
        if (!response->statusCode) {
            switch (error.type()) {
            case HttpErrorType::connectionTimeout:
            case HttpErrorType::sendTimeout:
            case HttpErrorType::receiveTimeout:
                return failuretexts::networkTimeout();
            default:
                return redact::secrets(withoutResponse(error));
            }
        }
        return statusText(*response->statusCode, showntext::plain(response->statusMessage));
    } catch (...) {
        // This runs while a failure is being reported, so a second exception ends here as "no
        // text" and does not replace the first.
        return std::nullopt;
    }
}

std::optional<QString> toastText(const std::exception_ptr &error, bool skip401)
{
    if (!error)
        return std::nullopt;
    try {
        // Rethrowing is how the stored exception's type is found. Handlers are tried in order, so
        // the specific ones must stay above std::exception.
        std::rethrow_exception(error);
    } catch (const HttpError &e) {
        return toastText(e, skip401);
    } catch (const JsonError &e) {
        // The parser's own words ("[json.exception.parse_error.101] ... last read: '<'") tell the
        // user nothing; a record that misses a key names the key and stays as it is.
        if (e.detail().rfind(json::kMalformedPrefix, 0) == 0)
            return failuretexts::answerNotJson();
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
