/*
 * Turns a response into a storable entry and back, moving the conversion of large bodies off the
 * calling thread. fromResponse serialises the body through serializeData and packs the headers
 * into JSON text; restoreData and getHeaders undo the two halves separately. Both body paths
 * choose between a direct call and WorkerAwaiter by the entry's content length, and a failure on
 * the worker is carried back and rethrown in the awaiting coroutine. toJson and fromJson convert
 * the whole entry, with its byte fields as arrays of numbers.
 */
#include "models/local/cache_response.h"

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <coroutine>
#include <memory>

#include "models/record_support.h"
#include "utils/json_bounds.h"
#include "utils/number_text.h"

namespace {

// Runs `work` on the global thread pool and resumes the awaiting coroutine on the thread that
// awaited it, through that thread's event loop. The coroutine always suspends, so work handed to a
// worker never completes within the call that started it, however fast the worker is.
template <class F>
class WorkerAwaiter
{
public:
    using Result = std::invoke_result_t<F>;

    explicit WorkerAwaiter(F work)
        : _work(std::move(work)) {}

    bool await_ready() const { return false; }
    // The worker writes into this awaiter, so it must stay alive and in place until the coroutine
    // resumes; the callers hold it as a local in the coroutine frame. The awaiting thread needs a
    // running event loop, or the queued call is not delivered.
    void await_suspend(std::coroutine_handle<> handle)
    {
        // Lives on the awaiting thread; the queued call runs there and resumes the coroutine.
        auto *home = new QObject();
        QThreadPool::globalInstance()->start([this, home, handle]() {
            // The work must not throw, because nothing here catches on the pool thread. The
            // callers therefore return a pair of result and exception pointer. The result is
            // stored before the resume is queued, so await_resume finds it filled.
            _result.emplace(_work());
            QMetaObject::invokeMethod(
                home,
                [home, handle]() {
                    // Scheduled before the resume, since resuming can run the coroutine to its end
                    // and destroy the awaiter. For the same reason this lambda captures `home` and
                    // `handle` but not `this`. The deletion is deferred, so the object outlives
                    // the call it is delivering.
                    home->deleteLater();
                    handle.resume();
                },
                Qt::QueuedConnection);
        });
    }
    // Moves the result out, so an awaiter serves a single co_await.
    Result await_resume() { return std::move(*_result); }

private:
    F _work;
    // Empty until the worker has finished, which also spares Result a default constructor.
    std::optional<Result> _result;
};

template <class F>
auto onWorkerThread(F work)
{
    return WorkerAwaiter<F>(std::move(work));
}

QString kindName(CacheBodyKind kind)
{
    switch (kind) {
    case CacheBodyKind::json:
        return QStringLiteral("ResponseType.json");
    case CacheBodyKind::stream:
        return QStringLiteral("ResponseType.stream");
    case CacheBodyKind::plain:
        return QStringLiteral("ResponseType.plain");
    case CacheBodyKind::bytes:
        return QStringLiteral("ResponseType.bytes");
    }
    return {};
}

[[noreturn]] void unsupported(CacheBodyKind kind)
{
    throw CacheResponseError(("Response type not supported : " + kindName(kind) + QStringLiteral(".")).toStdString());
}

// The test is strict: a length of 51200 stays on the calling thread, 51201 goes to a worker, and
// an unknown length stays.
bool onWorker(std::optional<qint64> contentLength)
{
    return contentLength && *contentLength > CacheResponse::kWorkerThreshold;
}

Json bytesToJson(const QByteArray &bytes)
{
    Json array = Json::array();
    auto &vector = *array.get_ptr<Json::array_t *>();
    vector.reserve(size_t(bytes.size()));
    for (char c : bytes)
        vector.emplace_back(qint64(quint8(c)));
    return array;
}

QByteArray bytesFromJson(const Json &value)
{
    if (!value.is_array())
        throw JsonError("expected an array, found " + json::typeName(value));
    QByteArray bytes;
    bytes.reserve(qsizetype(value.size()));
    qsizetype index = 0;
    for (const Json &element : value) {
        // The index is passed along as the place of the element, such as "[3]" for the fourth one.
        const qint64 n = json::within("[" + std::to_string(index) + "]", [&] { return json::toInt(element); });
        bytes.append(char(quint8(n)));
        ++index;
    }
    return bytes;
}

// Text of a header value that is not a list: a string is used without its JSON quotes, another
// value as its JSON text, so the number 5 gives "5".
QString trimmedText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>()).trimmed();
    return QString::fromUtf8(json::dump(value)).trimmed();
}

// The same conversion for an element of a list, which keeps its surrounding spaces.
QString elementText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromUtf8(json::dump(value));
}

}   // namespace

std::optional<qint64> CacheResponse::getContentLength(const CacheHeaderList &headers,
                                                      std::optional<qint64> recordedLength)
{
    // An entry without values is passed over, so a later content-length or the recorded length can
    // still answer. The first one with a value decides, and its further values are ignored.
    for (const auto &[name, values] : headers) {
        if (name.compare(QLatin1StringView("content-length"), Qt::CaseInsensitive) != 0 || values.isEmpty())
            continue;
        const auto length = parseIntText(values.first());
        if (!length)
            throw CacheResponseError("Invalid content-length: " + values.first().toStdString());
        return length;
    }
    return recordedLength;
}

std::optional<QByteArray> CacheResponse::serializeData(CacheBodyKind kind, const ResponseData &data)
{
    // Checked before the absent body, so a stream request throws even when there is nothing to
    // serialise.
    if (kind == CacheBodyKind::stream)
        unsupported(kind);
    if (std::holds_alternative<std::monostate>(data))
        return std::nullopt;
    switch (kind) {
    // Text becomes a quoted JSON string and bytes become an array of numbers: the bytes 1 and 2
    // give [1,2]. The final std::get cannot fail, because the absent case has already returned.
    case CacheBodyKind::json:
        if (const Json *j = std::get_if<Json>(&data))
            return json::dump(*j);
        if (const QString *s = std::get_if<QString>(&data))
            return json::dump(json::fromQString(*s));
        return json::dump(bytesToJson(std::get<QByteArray>(data)));
    case CacheBodyKind::plain:
        if (const QString *s = std::get_if<QString>(&data))
            return s->toUtf8();
        if (const QByteArray *b = std::get_if<QByteArray>(&data))
            return *b;
        return json::dump(std::get<Json>(data));
    case CacheBodyKind::bytes:
        if (const QByteArray *b = std::get_if<QByteArray>(&data))
            return *b;
        if (const QString *s = std::get_if<QString>(&data))
            return s->toUtf8();
        return json::dump(std::get<Json>(data));
    case CacheBodyKind::stream:
        break;
    }
    unsupported(kind);
}

ResponseData CacheResponse::deserializeData(CacheBodyKind kind, const std::optional<QByteArray> &data)
{
    if (kind == CacheBodyKind::stream)
        unsupported(kind);
    if (!data)
        return std::monostate{};
    switch (kind) {
    case CacheBodyKind::json:
        // A stored answer is an answer: entries made before its bounds existed are read within them.
        return json::parseAnswer(*data);
    // Decoding depends on the requested kind and not on what was stored: a JSON body serialised as
    // plain comes back as its text.
    case CacheBodyKind::plain:
        return QString::fromUtf8(*data);
    case CacheBodyKind::bytes:
        return *data;
    case CacheBodyKind::stream:
        break;
    }
    unsupported(kind);
}

QCoro::Task<CacheResponse> CacheResponse::fromResponse(CacheBodyKind kind, ResponseData data, CacheHeaderList headers,
                                                       std::optional<qint64> contentLength,
                                                       std::optional<DateTime> expireTime)
{
    CacheResponse entry;
    entry.contentLength = contentLength;
    // The given content length decides, not the actual size of the body. The body is moved into
    // the worker's lambda, so `data` must not be used after this branch.
    if (onWorker(contentLength)) {
        // The worker reports a failure back as an exception pointer so it surfaces here.
        // Named, not a temporary of the co_await expression: GCC 12 destroys such temporaries
        // twice when the coroutine resumes.
        auto worker = onWorkerThread([kind, body = std::move(data)]() {
            std::pair<std::optional<QByteArray>, std::exception_ptr> r;
            try {
                r.first = serializeData(kind, body);
            } catch (...) {
                r.second = std::current_exception();
            }
            return r;
        });
        auto result = co_await worker;
        if (result.second)
            std::rethrow_exception(result.second);
        entry.data = std::move(result.first);
    } else {
        entry.data = serializeData(kind, data);
    }
    // Taken after the body is serialised, so time spent on the worker does not count towards the
    // entry's age.
    entry.date = DateTime::nowUtc();
    if (expireTime)
        entry.expireTime = expireTime->toUtc();
    // A name repeated with the same spelling keeps its last values. Spellings that differ in case
    // stay separate keys here and are merged by getHeaders.
    Json headerMap = Json::object();
    for (const auto &[name, values] : headers)
        headerMap[name.toStdString()] = json::fromStringList(values);
    entry.headers = json::dump(headerMap);
    co_return entry;
}

QCoro::Task<ResponseData> CacheResponse::restoreData(CacheBodyKind kind) const
{
    if (!onWorker(contentLength))
        co_return deserializeData(kind, data);
    // The lambda holds its own copy of the body, and nothing after the co_await reads the entry's
    // members.
    auto worker = onWorkerThread([kind, bytes = data]() {
        std::pair<ResponseData, std::exception_ptr> r;
        try {
            r.first = deserializeData(kind, bytes);
        } catch (...) {
            r.second = std::current_exception();
        }
        return r;
    });
    auto result = co_await worker;
    if (result.second)
        std::rethrow_exception(result.second);
    // The explicit move is needed because a member of a local is not moved implicitly on return.
    co_return std::move(result.first);
}

CacheHeaderList CacheResponse::getHeaders() const
{
    CacheHeaderList result;
    if (!headers)
        return result;
    const Json map = json::parse(*headers);
    if (!map.is_object())
        throw JsonError("expected an object, found " + json::typeName(map));
    for (auto it = map.begin(); it != map.end(); ++it) {
        const Json &value = it.value();
        if (value.is_null())
            continue;
        QStringList values;
        if (value.is_array()) {
            for (const Json &element : value)
                values.append(elementText(element));
        } else {
            values.append(trimmedText(value));
        }
        const QString name = QString::fromStdString(it.key()).trimmed();
        // A match keeps the place and spelling of the earlier name and takes the later values:
        // "Accept" followed by "accept" leaves one entry, "Accept", with the second's values.
        bool replaced = false;
        for (auto &entry : result) {
            if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
                entry.second = values;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            result.append({name, values});
    }
    return result;
}

Json CacheResponse::toJson() const
{
    using records::appendKey;
    using records::toJsonValue;
    Json object = Json::object();
    appendKey(object, "date", toJsonValue(date.toUtc()));
    appendKey(object, "expireTime", expireTime ? toJsonValue(expireTime->toUtc()) : Json(nullptr));
    // The two bytes of "Hi" are written as [72,105]; an empty body gives [], which stays distinct
    // from null for an absent one.
    appendKey(object, "data", data ? bytesToJson(*data) : Json(nullptr));
    appendKey(object, "headers", headers ? bytesToJson(*headers) : Json(nullptr));
    appendKey(object, "contentLength", toJsonValue(contentLength));
    return object;
}

CacheResponse CacheResponse::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    CacheResponse entry;
    entry.date = records::required(r.optDateTime("date"), "date").toUtc();
    if (auto expire = r.optDateTime("expireTime"))
        entry.expireTime = expire->toUtc();
    entry.data = r.optWith<QByteArray>("data", bytesFromJson);
    entry.headers = r.optWith<QByteArray>("headers", bytesFromJson);
    // Restored with the body because restoreData uses it to choose the thread.
    entry.contentLength = r.optInt("contentLength");
    return entry;
}
