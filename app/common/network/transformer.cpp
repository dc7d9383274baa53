#include "common/network/transformer.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <atomic>

namespace {
std::atomic<int> g_inPlace{0};
std::atomic<int> g_background{0};

struct DecodeResult
{
    std::optional<Json> value;
    std::string error;
};

DecodeResult decodeUtf8Json(const QByteArray &bytes)
{
    try {
        return {json::parse(bytes), {}};
    } catch (const std::exception &e) {
        return {std::nullopt, e.what()};
    }
}
}   // namespace

int ResponseTransformer::inPlaceDecodes()
{
    return g_inPlace.load();
}
int ResponseTransformer::backgroundDecodes()
{
    return g_background.load();
}

bool isJsonContentType(const QString &contentType)
{
    const QString mediaType = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    const qsizetype slash = mediaType.indexOf(QLatin1Char('/'));
    if (slash <= 0 || slash == mediaType.size() - 1 || mediaType.indexOf(QLatin1Char('/'), slash + 1) >= 0)
        return false;
    if (mediaType == QLatin1String("application/json") || mediaType == QLatin1String("text/json"))
        return true;
    return mediaType.mid(slash + 1).endsWith(QLatin1String("+json"));
}

QCoro::Task<Json> decodeJsonInBackground(QByteArray bytes)
{
    ++g_background;
    QFuture<DecodeResult> decoding = QtConcurrent::run([bytes] { return decodeUtf8Json(bytes); });
    DecodeResult result = co_await decoding;
    if (!result.value)
        throw JsonError(result.error);
    co_return std::move(*result.value);
}

QByteArray ResponseTransformer::transformRequest(const RequestOptions &options) const
{
    if (const auto *j = std::get_if<Json>(&options.data))
        return json::dump(*j);
    if (const auto *b = std::get_if<QByteArray>(&options.data))
        return *b;
    if (const auto *s = std::get_if<QString>(&options.data))
        return s->toUtf8();
    return {};
}

QCoro::Task<HttpResponse> ResponseTransformer::transformResponse(RequestOptions options, RawResponse raw) const
{
    HttpResponse response;
    response.statusCode = raw.statusCode;
    response.statusMessage = raw.reasonPhrase;
    response.headers = raw.headers;
    const ResponseType type = options.responseType;
    response.requestOptions = std::move(options);

    switch (type) {
    case ResponseType::stream:
    case ResponseType::bytes:
        response.data = std::move(raw.body);
        co_return response;
    case ResponseType::json:
        if (isJsonContentType(raw.headers.value(QStringLiteral("content-type"))))
            break;
        [[fallthrough]];
    case ResponseType::plain:
        response.data = QString::fromUtf8(raw.body);
        co_return response;
    }

    // The length decides where decoding happens: the announced length when there is one,
    // otherwise the bytes read.
    qint64 length = raw.body.size();
    const QString announced = raw.headers.value(QStringLiteral("content-length")).trimmed();
    if (!announced.isEmpty()) {
        bool ok = false;
        const qint64 n = announced.toLongLong(&ok, 10);
        if (ok)
            length = n;
    }
    if (_recordContentLength)
        response.extra.set<qint64>(QStringLiteral("_contentLength"), length);

    if (raw.body.isEmpty())
        co_return response;   // no bytes: absent data
    std::optional<std::string> failure;
    if (_threshold < 0 || length < _threshold) {
        ++g_inPlace;
        DecodeResult r = decodeUtf8Json(raw.body);
        if (r.value)
            response.data = std::move(*r.value);
        else
            failure = r.error;
    } else {
        ++g_background;
        // The future is named: GCC 12 mishandles temporaries inside a co_await expression.
        QByteArray bytes = raw.body;
        QFuture<DecodeResult> decoding = QtConcurrent::run([bytes] { return decodeUtf8Json(bytes); });
        DecodeResult r = co_await decoding;
        if (r.value)
            response.data = std::move(*r.value);
        else
            failure = r.error;
    }
    if (failure) {
        // The user reads the status and a short text; the parser's words stay in the log's text.
        throw HttpError(HttpErrorType::unknown, response.requestOptions, std::nullopt,
                        QStringLiteral("%1: The answer is not valid JSON").arg(raw.statusCode),
                        QStringLiteral("FormatException: ") + QString::fromStdString(*failure));
    }
    co_return response;
}
