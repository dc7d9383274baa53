#pragma once
// Response transformers: turn a raw answer into the caller's data by the request's response type.

#include <QCoro/QCoroTask>

#include "common/network/http_types.h"
#include "common/network/transport.h"

// Bodies of this many bytes or more are decoded on a worker thread.
inline constexpr qint64 kBackgroundDecodeThreshold = 51200;

// "application/json", "text/json" and any "+json" subtype; an unparsable type is not JSON.
bool isJsonContentType(const QString &contentType);

class ResponseTransformer
{
public:
    // `recordContentLength`: store the body length in the response's extra under "_contentLength"
    // (the media-server client's transformer does; the cache entries read it).
    explicit ResponseTransformer(bool recordContentLength, qint64 threshold = kBackgroundDecodeThreshold)
        : _recordContentLength(recordContentLength), _threshold(threshold)
    {
    }
    virtual ~ResponseTransformer() = default;

    // Request encoding: a JSON body becomes its UTF-8 text; bytes and text are sent as they are.
    QByteArray transformRequest(const RequestOptions &options) const;
    // Throws HttpError (unknown kind) when a JSON body does not decode.
    QCoro::Task<HttpResponse> transformResponse(RequestOptions options, RawResponse raw) const;

    // Counters for tests: how many bodies were decoded in place and on the worker.
    static int inPlaceDecodes();
    static int backgroundDecodes();

private:
    bool _recordContentLength;
    qint64 _threshold;
};

// Decodes the UTF-8 JSON of an answer on a worker thread, within the bounds of every answer
// (json::parseAnswer). Returns the value or throws JsonError.
QCoro::Task<Json> decodeJsonInBackground(QByteArray bytes);
