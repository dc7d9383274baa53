#pragma once
// A small WebDAV client for the backup file: create collections, upload a file, download a file.
//
// It runs on the HTTP stack of the application: the system proxy step first, then the transport
// (HTTP/1.1, 15 s connect and idle time-outs, certificates checked unless the setting
// "ignoreSSLCertificates" is on, Basic or Digest answered with the configured user). Every request
// carries "accept-charset: utf-8", "content-type: application/octet-stream" and the user agent.
//
// Paths are relative to the server address: the address without its trailing "/" and the path
// without its leading "/" are joined by one "/", each path segment percent-encoded, so a space, "#"
// or "?" is part of a file name. An answer with an error status is thrown as an HttpError that
// carries the response and, as its cause, the status's reason phrase.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>

#include "common/network/http_client.h"

class WebDAVClient
{
public:
    // `transport`: what puts the requests on the wire (see HttpUtil::createHttp1ClientAdapter).
    WebDAVClient(QString address, std::shared_ptr<Transport> transport, QString userAgent);

    // Creates the collection `path` and every missing one above it, from the top down; an existing
    // collection is no error. A path naming the root creates nothing.
    QCoro::Task<void> mkdirAll(QString path);
    // Uploads `bytes` to `path`, replacing the file there.
    QCoro::Task<void> write(QString path, QByteArray bytes);
    // Downloads the bytes of `path`.
    QCoro::Task<QByteArray> read(QString path);

    // The full address of `path` below `address` (see above); `collection` adds a final "/".
    static QString resolve(const QString &address, const QString &path, bool collection = false);
    // The path segments of `path`, empty ones dropped.
    static QStringList segments(const QString &path);

    HttpClient &httpClient() { return *_client; }

private:
    QCoro::Task<HttpResponse> _send(QString method, QString address, QByteArray body, bool existingIsOk);

    QString _address;
    std::unique_ptr<HttpClient> _client;
};
