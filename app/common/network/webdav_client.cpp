/*
 * Sends WebDAV requests as coroutines over one HttpClient that the constructor sets up with its
 * shared headers and the proxy step. mkdirAll, write and read turn a path into a full address with
 * resolve and await _send, which decides from the status whether to return the response or throw
 * an HttpError. The object has to outlive its running tasks, since they use its address and client
 * after they resume.
 */
#include "common/network/webdav_client.h"

#include <QUrl>

#include "common/network/http_util.h"
#include "common/network/transformer.h"
#include "httprules/addressvalues.h"

WebDAVClient::WebDAVClient(QString address, std::shared_ptr<Transport> transport, QString userAgent)
    : _address(std::move(address))
{
    if (!_address.endsWith(QLatin1Char('/')))
        _address.append(QLatin1Char('/'));
    BaseOptions base;
    base.connectTimeoutMs = 15000;
    base.headers.set(QStringLiteral("accept-charset"), QStringLiteral("utf-8"));
    base.headers.set(QStringLiteral("content-type"), QStringLiteral("application/octet-stream"));
    base.headers.set(QStringLiteral("user-agent"), userAgent);
    _client = std::make_unique<HttpClient>(base, std::make_shared<ResponseTransformer>(false), std::move(transport));
    _client->addInterceptor(std::make_shared<ProxyInterceptor>());
}

QStringList WebDAVClient::segments(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Splitting before encoding keeps the separators apart from the names: "dav//" with "/a b//c/" as
// a collection gives "dav/a%20b/c/". A path without segments gives the base and one "/", so the
// collection flag adds no second one.
QString WebDAVClient::resolve(const QString &address, const QString &path, bool collection)
{
    QString base = address;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QStringList encoded;
    for (const QString &segment : segments(path))
        encoded.append(httprules::encodedValue(segment));
    QString joined = base + QLatin1Char('/') + encoded.join(QLatin1Char('/'));
    if (collection && !encoded.isEmpty())
        joined.append(QLatin1Char('/'));
    return joined;
}

QCoro::Task<HttpResponse> WebDAVClient::_send(QString method, QString address, QByteArray body, bool existingIsOk)
{
    RequestOptions options;
    options.method = method;
    options.path = address;
    options.responseType = ResponseType::bytes;
    // A null body means a request without data, while an empty but non-null one is still set as
    // data.
    if (!body.isNull())
        options.data = body;
    // Every status is an answer here; the error with its reason phrase is made below.
    options.validateStatus = [](int) { return true; };
    RequestOptions composed = _client->compose(std::move(options));
    auto sending = _client->fetch(composed);
    HttpResponse response = co_await std::move(sending);
    // A response without a status counts as 0 and so fails the range check below.
    const int status = response.statusCode.value_or(0);
    const bool good = (status >= 200 && status < 300) || (existingIsOk && status == 405);
    if (!good) {
        const QString reason = response.statusMessage;
        HttpError::Cause cause;
        if (!reason.isEmpty())
            cause = reason;
        response.requestOptions.validateStatus = nullptr;
        throw HttpError(HttpErrorType::badResponse, composed, std::move(response), cause,
                        QStringLiteral("This exception was thrown because the response has a status code of %1.")
                            .arg(status));
    }
    co_return response;
}

QCoro::Task<void> WebDAVClient::mkdirAll(QString path)
{
    // For "a/b" this requests "/a/" and then "/a/b/", each awaited before the next, because a
    // server refuses a collection whose parent is missing. The first failure throws and leaves the
    // collections made so far.
    const QStringList parts = segments(path);
    QString current;
    for (const QString &part : parts) {
        current += QLatin1Char('/') + part;
        // 405: the collection is already there.
        auto sending = _send(QStringLiteral("MKCOL"), resolve(_address, current, true), QByteArray(), true);
        co_await std::move(sending);
    }
}

QCoro::Task<void> WebDAVClient::write(QString path, QByteArray bytes)
{
    // _send drops a null body, so an empty file needs a non-null empty array to be uploaded as
    // such.
    if (bytes.isNull())
        bytes = QByteArray("");
    auto sending = _send(QStringLiteral("PUT"), resolve(_address, path), std::move(bytes), false);
    co_await std::move(sending);
}

QCoro::Task<QByteArray> WebDAVClient::read(QString path)
{
    auto sending = _send(QStringLiteral("GET"), resolve(_address, path), QByteArray(), false);
    HttpResponse response = co_await std::move(sending);
    // A response whose data is held as another type gives an empty array, not an error.
    if (const auto *bytes = std::get_if<QByteArray>(&response.data))
        co_return *bytes;
    co_return QByteArray();
}
