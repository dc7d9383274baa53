#include "common/network/transformer.h"

#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <atomic>

#include "common/network/extra_keys.h"
#include "failuretexts/texts.h"
#include "utils/json_bounds.h"
#include "utils/redact.h"

Q_LOGGING_CATEGORY(lcAnswers, "zelvo.network.answers", QtInfoMsg)

namespace {
std::atomic<int> g_inPlace{0};
std::atomic<int> g_background{0};

struct DecodeResult
{
    std::optional<Json> value;
    std::string error;
    json::AnswerCuts cuts;
};

// Every answer is read within the bounds of the JSON layer: a hostile server's megabytes of name
// or tens of thousands of libraries cost no more than a real answer does, on every screen at once.
DecodeResult decodeUtf8Json(const QByteArray &bytes)
{
    DecodeResult result;
    try {
        result.value = json::parseAnswer(bytes, {}, &result.cuts);
    } catch (const std::exception &e) {
        result.error = e.what();
    }
    return result;
}

void logCuts(const RequestOptions &options, const json::AnswerCuts &cuts)
{
    if (!cuts.any())
        return;
    const QUrl address = options.uri();
    qCInfo(lcAnswers, "The answer of %s was cut to its bounds: %lld texts, %lld lists, %lld objects",
           qPrintable(redact::secrets(address.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString())),
           static_cast<long long>(cuts.texts), static_cast<long long>(cuts.lists),
           static_cast<long long>(cuts.objects));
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
    // otherwise the bytes read. A body larger than announced (a packed answer: the length is what
    // came over the wire; or a server that understates it) is decoded where its size says: what
    // came unpacked is what decoding costs.
    qint64 length = raw.body.size();
    const QString announced = raw.headers.value(QStringLiteral("content-length")).trimmed();
    if (!announced.isEmpty()) {
        bool ok = false;
        const qint64 n = announced.toLongLong(&ok, 10);
        if (ok)
            length = n;
    }
    if (_recordContentLength) {
        response.extra.set<qint64>(extra_keys::contentLength, length);
        response.extra.set<qint64>(extra_keys::bodyLength, raw.body.size());
    }

    if (raw.body.isEmpty())
        co_return response;   // no bytes: absent data
    std::optional<std::string> failure;
    json::AnswerCuts cuts;
    if (_threshold < 0 || std::max(length, qint64(raw.body.size())) < _threshold) {
        ++g_inPlace;
        DecodeResult r = decodeUtf8Json(raw.body);
        cuts = r.cuts;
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
        cuts = r.cuts;
        if (r.value)
            response.data = std::move(*r.value);
        else
            failure = r.error;
    }
    if (failure) {
        // The user reads the status and a short text; the parser's words stay in the log's text.
        const bool tooMany = failure->rfind(json::kTooManyValuesPrefix, 0) == 0;
        const QString shown = QString::number(raw.statusCode) + QStringLiteral(": ")
            + (tooMany ? failuretexts::answerTooManyValues(json::AnswerBounds{}.values) : failuretexts::answerNotJson());
        throw HttpError(HttpErrorType::unknown, response.requestOptions, std::nullopt, shown,
                        QStringLiteral("FormatException: ") + QString::fromStdString(*failure));
    }
    logCuts(response.requestOptions, cuts);
    co_return response;
}
