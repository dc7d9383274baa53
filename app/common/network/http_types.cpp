/*
 * Implements the values that pass through HttpClient: names for the enums, ordered headers and
 * query parameters, the address text that is sent, and bodies read as text. HttpHeaders does its
 * reads and changes by name through one lookup that ignores case, so a name has a single entry
 * holding a list of values, while query keys must match exactly. HttpError redacts its message and
 * cause once, at construction, and its text methods rely on that.
 */
#include "common/network/http_types.h"

#include "utils/redact.h"

#include "httprules/addressvalues.h"

QString clientTypeName(ClientType type)
{
    switch (type) {
    case ClientType::emby:
        return QStringLiteral("ClientType.emby");
    case ClientType::trakt:
        return QStringLiteral("ClientType.trakt");
    case ClientType::danmu:
        return QStringLiteral("ClientType.danmu");
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer.
    // Without a default label, compilers can warn when a new enumerator has no name here; the
    // other name functions follow the same pattern.
    return {};
}

QString cacheModeName(CacheMode mode)
{
    switch (mode) {
    case CacheMode::cacheOnly:
        return QStringLiteral("CacheMode.cacheOnly");
    case CacheMode::cacheFirst:
        return QStringLiteral("CacheMode.cacheFirst");
    case CacheMode::cacheOnlyAndIgnoreExpireTime:
        return QStringLiteral("CacheMode.cacheOnlyAndIgnoreExpireTime");
    case CacheMode::networkOnlyAndUpdate:
        return QStringLiteral("CacheMode.networkOnlyAndUpdate");
    case CacheMode::networkOnly:
        return QStringLiteral("CacheMode.networkOnly");
    }
    return {};
}

QString responseTypeName(ResponseType type)
{
    switch (type) {
    case ResponseType::json:
        return QStringLiteral("ResponseType.json");
    case ResponseType::stream:
        return QStringLiteral("ResponseType.stream");
    case ResponseType::plain:
        return QStringLiteral("ResponseType.plain");
    case ResponseType::bytes:
        return QStringLiteral("ResponseType.bytes");
    }
    return {};
}

QString httpErrorTypeName(HttpErrorType type)
{
    switch (type) {
    case HttpErrorType::connectionTimeout:
        return QStringLiteral("connectionTimeout");
    case HttpErrorType::sendTimeout:
        return QStringLiteral("sendTimeout");
    case HttpErrorType::receiveTimeout:
        return QStringLiteral("receiveTimeout");
    case HttpErrorType::badCertificate:
        return QStringLiteral("badCertificate");
    case HttpErrorType::badResponse:
        return QStringLiteral("badResponse");
    case HttpErrorType::cancel:
        return QStringLiteral("cancel");
    case HttpErrorType::connectionError:
        return QStringLiteral("connectionError");
    case HttpErrorType::unknown:
        return QStringLiteral("unknown");
    }
    return {};
}

// ---- HttpHeaders

qsizetype HttpHeaders::indexOf(const QString &name) const
{
    for (qsizetype i = 0; i < _entries.size(); ++i) {
        if (_entries[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool HttpHeaders::contains(const QString &name) const
{
    return indexOf(name) >= 0;
}

QString HttpHeaders::value(const QString &name) const
{
    // An entry can exist with an empty list, because set accepts one. The extra check keeps
    // first() from being called on it, and the result is then the same as for an absent name.
    const qsizetype i = indexOf(name);
    if (i < 0 || _entries[i].second.isEmpty())
        return {};
    return _entries[i].second.first();
}

QStringList HttpHeaders::values(const QString &name) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? QStringList{} : _entries[i].second;
}

void HttpHeaders::set(const QString &name, const QString &value)
{
    set(name, QStringList{value});
}

void HttpHeaders::set(const QString &name, const QStringList &values)
{
    // An existing entry keeps its place and the spelling it was first given: setting
    // "content-type" over "Content-Type" changes only the values.
    const qsizetype i = indexOf(name);
    if (i < 0)
        _entries.append({name, values});
    else
        _entries[i].second = values;
}

void HttpHeaders::add(const QString &name, const QString &value)
{
    // Extends the list of an existing name instead of adding a second entry, which indexOf would
    // never find.
    const qsizetype i = indexOf(name);
    if (i < 0)
        _entries.append({name, QStringList{value}});
    else
        _entries[i].second.append(value);
}

void HttpHeaders::remove(const QString &name)
{
    const qsizetype i = indexOf(name);
    if (i >= 0)
        _entries.removeAt(i);
}

// ---- query parameters

void setQueryParameter(QueryParameters &params, const QString &key, const std::optional<QString> &value)
{
    bool replaced = false;
    // Setting a to 9 in a=1, b=2, a=3 gives a=9, b=2: the first match is overwritten in place and
    // the later one removed. The index stays put after a removal because the next element has
    // moved into that position.
    for (qsizetype i = 0; i < params.size();) {
        if (params[i].key == key) {
            if (!replaced) {
                params[i].value = value;
                replaced = true;
                ++i;
            } else {
                params.removeAt(i);
            }
        } else {
            ++i;
        }
    }
    if (!replaced)
        params.append({key, value});
}

void removeQueryParameter(QueryParameters &params, const QString &key)
{
    params.removeIf([&](const QueryParameter &p) { return p.key == key; });
}

std::optional<QString> queryParameter(const QueryParameters &params, const QString &key)
{
    // A key present without a value gives an empty string, so nullopt always means that the key is
    // absent. Among duplicates the first one counts.
    for (const QueryParameter &p : params) {
        if (p.key == key)
            return p.value ? p.value : std::optional<QString>(QString());
    }
    return std::nullopt;
}

QString encodeQueryComponent(const QString &text)
{
    return httprules::encodedValue(text);
}

// ---- RequestOptions

QString RequestOptions::uriText() const
{
    if (queryParameters.isEmpty())
        return path;
    QString query;
    // With the path "/a?x=1" and the parameters k="a b" and a bare f, the result is
    // "/a?x=1&k=a%20b&f". A parameter holding an empty string still gets its "=". The path itself
    // is not encoded here, so it must arrive already encoded.
    for (const QueryParameter &p : queryParameters) {
        if (!query.isEmpty())
            query.append(QLatin1Char('&'));
        query.append(encodeQueryComponent(p.key));
        if (p.value) {
            query.append(QLatin1Char('='));
            query.append(encodeQueryComponent(*p.value));
        }
    }
    return path + (path.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + query;
}

QUrl RequestOptions::uri() const
{
    // Tolerant parsing keeps the percent-encoded text as it is ("%2B" stays "%2B", "+" stays "+").
    return QUrl(uriText(), QUrl::TolerantMode);
}

bool RequestOptions::isStatusGood(int status) const
{
    // A caller's check replaces the 200 to 299 range altogether. HttpClient::fetch passes 0 when
    // the response has no status, so the function must cope with that value.
    if (validateStatus)
        return validateStatus(status);
    return status >= 200 && status < 300;
}

// ---- HttpResponse

QString HttpResponse::text() const
{
    // An absent body gives an empty string. JSON is written out again from its decoded form, so
    // the spacing may differ from what the server sent.
    if (const auto *s = std::get_if<QString>(&data))
        return *s;
    if (const auto *b = std::get_if<QByteArray>(&data))
        return QString::fromUtf8(*b);
    if (const auto *j = std::get_if<Json>(&data))
        return QString::fromUtf8(json::dump(*j));
    return {};
}

// ---- errors

QString NativeClientException::toString() const
{
    return message;
}

// Redaction covers the message and the textual causes. The request and the response are stored as
// they were given, so log output should be built from toString rather than from those records.
HttpError::HttpError(HttpErrorType type, RequestOptions options, std::optional<HttpResponse> response, Cause cause,
                     QString message)
    : _type(type),
      _options(std::move(options)),
      _response(std::move(response)),
      _cause(std::move(cause)),
      _message(redact::secrets(message))
{
    if (auto *text = std::get_if<QString>(&_cause))
        *text = redact::secrets(*text);
    if (auto *native = std::get_if<NativeClientException>(&_cause))
        native->message = redact::secrets(native->message);
    // Built last, when the members toString reads have been redacted. what() is noexcept and
    // returns a pointer, so the text has to exist beforehand and live as long as the error.
    _what = toString().toStdString();
}

bool HttpError::isNotFoundResponseCache() const
{
    return std::holds_alternative<NotFoundResponseCache>(_cause);
}

QString HttpError::causeText() const
{
    // A NotFoundResponseCache cause carries no text of its own, so its type name stands in for it.
    if (const auto *text = std::get_if<QString>(&_cause))
        return *text;
    if (const auto *native = std::get_if<NativeClientException>(&_cause))
        return native->toString();
    if (isNotFoundResponseCache())
        return QStringLiteral("NotFoundResponseCache");
    return {};
}

QString HttpError::toString() const
{
    // A message takes precedence over the status: a bad response without a message reads
    // "HttpError [badResponse]: status 404", followed by the method and address in brackets.
    QString text = QStringLiteral("HttpError [") + httpErrorTypeName(_type) + QStringLiteral("]: ");
    if (!_message.isEmpty())
        text += _message;
    else if (_response && _response->statusCode)
        text += QStringLiteral("status ") + QString::number(*_response->statusCode);
    if (const QString cause = causeText(); !cause.isEmpty())
        text += QStringLiteral("\nError: ") + cause;
    // The address is not redacted at construction, because the options keep it as it was sent. It
    // has to be redacted here, where it becomes text.
    text += QStringLiteral(" (") + redact::secrets(_options.method + QLatin1Char(' ') + _options.uriText())
        + QLatin1Char(')');
    return text;
}
