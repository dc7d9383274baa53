/*
 * Turns an HTTP coroutine into a plain value that a synchronous test can look at: captured folds
 * the response or the thrown HttpError into one Outcome, runRequest blocks until it is there, and
 * okOf and errorOf look at either side. The other helpers make fixed inputs: a server record, an
 * unused port, a client identity.
 */
#pragma once
// Small helpers shared by the HTTP stack tests.

#include <QCoro/QCoroTask>
#include <QTcpServer>

#include <variant>

#include "common/network/http_types.h"
#include "common/network/network_context.h"
#include "models/local/emby_server.h"

using Outcome = std::variant<HttpResponse, HttpError>;

// QCoro::waitFor (0.8) does not hand exceptions on: catch them inside a coroutine.
inline QCoro::Task<Outcome> captured(QCoro::Task<HttpResponse> task)
{
    std::optional<HttpError> failure;
    try {
        co_return Outcome(co_await std::move(task));
    } catch (const HttpError &e) {
        failure = e;
    }
    // Reached only after the handler has filled `failure`, so the dereference holds; a successful
    // request has returned above.
    co_return Outcome(std::move(*failure));
}

inline Outcome runRequest(QCoro::Task<HttpResponse> task)
{
    return QCoro::waitFor(captured(std::move(task)));
}

// The pointer leads into `o`, which must outlive it; null when the request failed.
inline const HttpResponse *okOf(const Outcome &o)
{
    return std::get_if<HttpResponse>(&o);
}
inline const HttpError *errorOf(const Outcome &o)
{
    return std::get_if<HttpError>(&o);
}

inline EmbyServer makeServer(qint64 id, const QString &url, const QList<ServerRouting> &routes = {},
                             const QString &token = QStringLiteral("secret-token-123"))
{
    EmbyServer::Fields f;
    f.id = id;
    f.serverName = QStringLiteral("Server %1").arg(id);
    f.serverUrl = url;
    f.username = QStringLiteral("user");
    f.password = QStringLiteral("pw");
    f.authenticateJson = QStringLiteral(R"({"User":{"Name":"user","Id":"uid-1"},"AccessToken":"%1"})").arg(token);
    f.serverRoutingList = routes;
    f.enableFailover = !routes.isEmpty();
    return EmbyServer(f);
}

// A loopback port with nobody listening on it.
inline quint16 closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    // Read before close: a server that no longer listens reports port 0.
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

inline void useTestIdentity()
{
    network_context::setIdentity({QStringLiteral("TestPC"), QStringLiteral("device-42"), QStringLiteral("1.2.3"),
                                  QStringLiteral("lab-9")});
}
