#pragma once
// One stored answer of the media-server client: the body serialised by its response type, the
// headers, when it was made and when it expires. The response cache keeps each entry as one file
// holding toJson() in UTF-8.
//
// The HTTP layer sits above the records, so this record speaks in plain pieces (body kind, body
// value, header list) that the cache step builds from its responses and turns back into them.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <variant>

#include "utils/date_time.h"
#include "utils/json.h"

// A response body as the caller sees it: absent, decoded JSON, text or bytes (the same variant
// the HTTP client uses).
using ResponseData = std::variant<std::monostate, Json, QString, QByteArray>;

// How a response body is handed over, in the order of the HTTP client's response types.
enum class CacheBodyKind { json,
                           stream,
                           plain,
                           bytes };

// Header names with their values, in order.
using CacheHeaderList = QList<QPair<QString, QStringList>>;

class CacheResponseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct CacheResponse
{
    DateTime date;                         // when the entry was made, UTC
    std::optional<DateTime> expireTime;    // UTC; none: never expires
    std::optional<QByteArray> data;        // the serialised body
    std::optional<QByteArray> headers;     // the header map as UTF-8 JSON text
    std::optional<qint64> contentLength;   // decides where the body is (de)serialised

    // Bodies above this many bytes are (de)serialised on a background worker.
    static constexpr qint64 kWorkerThreshold = 51200;

    // The first content-length header value as an integer when there is one (a malformed value
    // throws CacheResponseError), else the length the transformer recorded, else none.
    static std::optional<qint64> getContentLength(const CacheHeaderList &headers,
                                                  std::optional<qint64> recordedLength);

    // json: the value as UTF-8 JSON text; plain: the text in UTF-8; bytes: the bytes; absent
    // stays absent. stream throws CacheResponseError("Response type not supported :
    // ResponseType.stream.").
    static std::optional<QByteArray> serializeData(CacheBodyKind kind, const ResponseData &data);
    static ResponseData deserializeData(CacheBodyKind kind, const std::optional<QByteArray> &data);

    // A new entry made now: the body is serialised on the calling thread up to kWorkerThreshold
    // bytes of content length (or without one), on a background worker above it.
    static QCoro::Task<CacheResponse> fromResponse(CacheBodyKind kind, ResponseData data, CacheHeaderList headers,
                                                   std::optional<qint64> contentLength,
                                                   std::optional<DateTime> expireTime);
    // The stored body for a request of `kind`, restored on the same rule.
    QCoro::Task<ResponseData> restoreData(CacheBodyKind kind) const;

    // The stored headers: names trimmed, a list value as the text of each element, a single
    // value as a one-element list of its trimmed text, null values skipped. A later name equal
    // to an earlier one without regard to case replaces its values. Malformed stored bytes throw.
    CacheHeaderList getHeaders() const;

    // date, expireTime, data, headers, contentLength; none as null, byte lists as arrays of numbers.
    Json toJson() const;
    // Requires date; throws JsonError on a value of the wrong form.
    static CacheResponse fromJson(const Json &json);
};
