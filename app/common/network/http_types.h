#pragma once
// Values that travel through the HTTP client: request options with their extras, responses,
// the one error record every failure becomes, and the ordered header map.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <any>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "utils/json.h"

// Which of the three API clients of HttpUtil sends a request.
enum class ClientType { emby,
                        trakt,
                        danmu };
QString clientTypeName(ClientType type);   // "ClientType.emby"

// How a GET request of the media-server client uses the response cache.
enum class CacheMode { cacheOnly,
                       cacheFirst,
                       cacheOnlyAndIgnoreExpireTime,
                       networkOnlyAndUpdate,
                       networkOnly };
QString cacheModeName(CacheMode mode);   // "CacheMode.cacheFirst"

// How the body of an answer is handed to the caller.
enum class ResponseType { json,
                          stream,
                          plain,
                          bytes };
QString responseTypeName(ResponseType type);   // "ResponseType.json"

// Header names compare without regard to case; order and repeated values are kept.
class HttpHeaders
{
public:
    bool contains(const QString &name) const;
    // First value, or {} when absent.
    QString value(const QString &name) const;
    QStringList values(const QString &name) const;
    // Replaces every value of `name`.
    void set(const QString &name, const QString &value);
    void set(const QString &name, const QStringList &values);
    void add(const QString &name, const QString &value);
    void remove(const QString &name);
    bool isEmpty() const { return _entries.isEmpty(); }
    const QList<QPair<QString, QStringList>> &entries() const { return _entries; }

private:
    qsizetype indexOf(const QString &name) const;
    QList<QPair<QString, QStringList>> _entries;
};

// Per-request values that only the client's own steps read ("_embyServer", "_cacheMode", ...).
class Extras
{
public:
    bool contains(const QString &key) const { return _values.contains(key); }
    template <class T>
    std::optional<T> get(const QString &key) const
    {
        auto it = _values.constFind(key);
        if (it == _values.constEnd())
            return std::nullopt;
        if (const T *v = std::any_cast<T>(&it.value()))
            return *v;
        return std::nullopt;
    }
    // Present under `key` but holding another type than T.
    template <class T>
    bool holdsOther(const QString &key) const
    {
        auto it = _values.constFind(key);
        return it != _values.constEnd() && !std::any_cast<T>(&it.value());
    }
    template <class T>
    void set(const QString &key, T value)
    {
        _values.insert(key, std::any(std::move(value)));
    }
    void remove(const QString &key) { _values.remove(key); }
    void clear() { _values.clear(); }
    QStringList keys() const { return _values.keys(); }

private:
    QHash<QString, std::any> _values;
};

// A request body: nothing, a JSON value (sent as application/json), raw bytes or text.
using RequestBody = std::variant<std::monostate, Json, QByteArray, QString>;
// A response body as the caller sees it: absent, decoded JSON, text or bytes.
using ResponseData = std::variant<std::monostate, Json, QString, QByteArray>;

// One query parameter; a value that is absent is sent as the bare key without "=".
struct QueryParameter
{
    QString key;
    std::optional<QString> value;
    bool operator==(const QueryParameter &) const = default;
};
using QueryParameters = QList<QueryParameter>;

// Replaces the first entry named `key` (dropping later ones of the same name) or appends.
void setQueryParameter(QueryParameters &params, const QString &key, const std::optional<QString> &value);
void removeQueryParameter(QueryParameters &params, const QString &key);
std::optional<QString> queryParameter(const QueryParameters &params, const QString &key);

// A query key or value as every address of the programs carries it (httprules::encodedValue): only
// A-Z a-z 0-9 - . _ ~ kept raw, a space as "%20".
QString encodeQueryComponent(const QString &text);

struct RequestOptions
{
    QString method = QStringLiteral("GET");
    QString path;                      // the full address; may already carry a query
    QueryParameters queryParameters;   // appended to `path` in order
    HttpHeaders headers;
    RequestBody data;
    Extras extra;
    ResponseType responseType = ResponseType::json;
    std::function<bool(int)> validateStatus;   // none: 200..299 are good
    QString contentType;                       // none: JSON bodies get "application/json"
    int connectTimeoutMs = 15000;

    // The address exactly as it is sent: path + "?"/"&" + encoded parameters.
    QUrl uri() const;
    QString uriText() const;
    bool isStatusGood(int status) const;
};

struct HttpResponse
{
    RequestOptions requestOptions;
    std::optional<int> statusCode;
    QString statusMessage;
    HttpHeaders headers;
    ResponseData data;
    Extras extra;

    bool hasData() const { return !std::holds_alternative<std::monostate>(data); }
    const Json *json() const { return std::get_if<Json>(&data); }
    QString text() const;   // a text body, or bytes read as UTF-8
};

// What the native transport reports when no answer came. The kinds mirror what callers act on:
// connection problems and unclassified failures are worth retrying; time-outs are not.
struct NativeClientException
{
    enum class Kind { connection,
                      timeout,
                      tls,
                      cancelled,
                      unclassified };
    Kind kind = Kind::unclassified;
    QString message;   // already redacted
    QString toString() const;
};

// Marker of a request that may only be answered from the response cache and found nothing.
struct NotFoundResponseCache
{
};

enum class HttpErrorType {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    badResponse,
    cancel,
    connectionError,
    unknown,
};
QString httpErrorTypeName(HttpErrorType type);

// The single failure record of the HTTP client: kind, the request, the answer when one came and
// the underlying error. Texts are redacted: no access token ever appears in them.
class HttpError : public std::exception
{
public:
    // The underlying error: none, a plain message ("Too many redirect"), the native transport's
    // exception or the cache-miss marker.
    using Cause = std::variant<std::monostate, QString, NativeClientException, NotFoundResponseCache>;

    HttpError(HttpErrorType type, RequestOptions options, std::optional<HttpResponse> response = {},
              Cause cause = {}, QString message = {});

    HttpErrorType type() const { return _type; }
    const RequestOptions &requestOptions() const { return _options; }
    const std::optional<HttpResponse> &response() const { return _response; }
    const Cause &cause() const { return _cause; }
    const NativeClientException *nativeException() const { return std::get_if<NativeClientException>(&_cause); }
    bool isNotFoundResponseCache() const;
    // The underlying error's own text, or {} when there is none.
    QString causeText() const;
    QString message() const { return _message; }
    // "DioException [kind]: message" style summary used in logs; redacted.
    QString toString() const;
    const char *what() const noexcept override { return _what.c_str(); }

private:
    HttpErrorType _type;
    RequestOptions _options;
    std::optional<HttpResponse> _response;
    Cause _cause;
    QString _message;
    std::string _what;
};
