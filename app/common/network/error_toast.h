#pragma once
// Turning failures into the short texts shown to the user, and the toast signal the window's
// information bar listens to. Every text has its secrets masked and what would steer its drawing
// dropped (showntext::plain) before anybody sees it, and is cut to 1,000 characters and 10 lines;
// the bar draws a few lines of it and lets the user copy the whole.

#include <QObject>
#include <QString>

#include <exception>

#include "common/network/http_types.h"

enum class ToastSeverity { information,
                           error };

class ToastUtil : public QObject
{
    Q_OBJECT
public:
    static ToastUtil &instance();

    // Masks the text's secrets and drops what would steer its drawing, cuts it (1,000 UTF-16 units,
    // then 10 lines, each cut marked with "...") and emits it with the whole.
    static void showToast(const QString &text, ToastSeverity severity = ToastSeverity::information);
    // The cut of a text that is shown.
    static QString toastText(const QString &text);

signals:
    // `text` as it is shown; `whole` the whole text, masked and plain as `text`, for a copy.
    void toastRequested(const QString &text, ToastSeverity severity, const QString &whole);

private:
    using QObject::QObject;
};

namespace HttpClientExceptionExtension {
// Readable text of a native transport failure.
QString toastString(const NativeClientException &exception);
}   // namespace HttpClientExceptionExtension

namespace ErrorExtension {
// The text for an error (none for an absent one); never throws.
std::optional<QString> toastText(const std::exception_ptr &error, bool skip401 = false);
std::optional<QString> toastText(const HttpError &error, bool skip401 = false);
// Shows it as an error toast.
void toast(const std::exception_ptr &error, bool skip401 = false);
void toast(const HttpError &error, bool skip401 = false);

QString _findReasonPhrase(int statusCode);
// "<code>: <status message>", or the reason phrase when the server sent no message ("502: Bad Gateway").
QString statusText(int statusCode, const QString &statusMessage = {});
// An error page rather than a message: an HTML content type, or a text that starts as HTML does.
bool looksLikeHtml(const QString &text, const QString &contentType = {});
}   // namespace ErrorExtension
