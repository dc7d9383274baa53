#pragma once
// The last steps of the media-server client: a new login when a server rejects the stored token,
// retries on connection problems, and failover to a server's alternative addresses.

#include <QSet>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "common/network/interceptor.h"
#include "models/local/emby_server.h"

// On a 401 answer to a request marked "_enableRefreshTokenInterceptor", starts one background
// login per server per run (the set is never cleared). The failed request is not repeated.
class RefreshTokenInterceptor : public Interceptor
{
public:
    // The login itself: public information, authentication, saving the server and reloading the
    // server list. Set by the server layer; failures inside it are dropped.
    using ReLogin = std::function<QCoro::Task<void>(EmbyServer)>;

    QCoro::Task<ErrorStep> onError(HttpError error) override;
    void setReLogin(ReLogin reLogin) { _reLogin = std::move(reLogin); }
    const QSet<qint64> &refreshedServers() const { return _serverIds; }

private:
    QSet<qint64> _serverIds;
    ReLogin _reLogin;
};

// True only for the native transport's connection and unclassified failures.
bool shouldRetry(const HttpError &error, int attempt);

// Re-sends a failed request through the whole media-server chain, at most `retries` times.
class RetryInterceptor : public Interceptor
{
public:
    explicit RetryInterceptor(int retries = 2, std::chrono::milliseconds delay = std::chrono::seconds(1))
        : _retries(retries), _delay(delay)
    {
    }
    QCoro::Task<ErrorStep> onError(HttpError error) override;

private:
    int _retries;
    std::chrono::milliseconds _delay;
};

// Which servers have settled their address in this run, and where the address that answered is
// recorded. The server list holder provides the real one; the default keeps the set here and
// records through an optional callback.
class FailoverRegistry
{
public:
    using UpdateRouting = std::function<QCoro::Task<void>(EmbyServer, std::optional<ServerRouting>)>;

    virtual ~FailoverRegistry() = default;
    virtual bool isSettled(qint64 serverId) const { return _settled.contains(serverId); }
    virtual void settle(qint64 serverId) { _settled.insert(serverId); }
    // Stores `routing` (none: the main address) as the server's selected address.
    virtual QCoro::Task<void> updateSelectedServerRouting(EmbyServer server, std::optional<ServerRouting> routing);

    void setUpdateRouting(UpdateRouting update) { _update = std::move(update); }
    const QSet<qint64> &finishFailoverServers() const { return _settled; }
    void reset() { _settled.clear(); }

private:
    QSet<qint64> _settled;
    UpdateRouting _update;
};

class FailoverInterceptor : public Interceptor
{
public:
    FailoverInterceptor();
    QCoro::Task<ErrorStep> onError(HttpError error) override;
    QCoro::Task<ResponseStep> onResponse(HttpResponse response) override;

    static bool _shouldFailover(const HttpError &error);

    FailoverRegistry &registry() { return *_registry; }
    void setRegistry(std::shared_ptr<FailoverRegistry> registry) { _registry = std::move(registry); }

private:
    std::shared_ptr<FailoverRegistry> _registry;
};
