/*
 * Turns a `serverId` set from QML into something a dialog can read. One type copies the stored
 * server and answers from that copy; the other three build, and on a new id rebuild, an inner
 * holder that works on that id. The id is stored before the change signal, so handlers see the new
 * values.
 */
#include "pages/server/server_dialog_holders.h"

#include "common/state/emby_server_cubit.h"

void ServerRecord::setServerId(qint64 id)
{
    _serverId = id;
    _server = id >= 0 ? embyServerByIdMaybe(id) : std::nullopt;
    emit changed();
}

QString ServerRecord::displayName() const
{
    return _server ? _server->displayName().value_or(QString()) : QString();
}

QString ServerRecord::name() const
{
    if (!_server)
        return {};
    const QString display = displayName();
    return display.isEmpty() ? _server->serverName() : display;
}

QString ServerRecord::serverUrl() const
{
    return _server ? _server->serverUrl() : QString();
}

QString ServerRecord::username() const
{
    return _server ? _server->username() : QString();
}

QString ServerRecord::password() const
{
    return _server ? _server->password() : QString();
}

QString ServerRecord::remark() const
{
    return _server ? _server->remark() : QString();
}

void ServerRoutingHolder::setServerId(qint64 id)
{
    // A repeated id keeps the inner holder. A negative id has none, so setting it again goes
    // through.
    if (id == _serverId && _holder)
        return;
    _serverId = id;
    _replace(this, id);
    emit serverIdChanged();
}

void LibraryManageHolder::setServerId(qint64 id)
{
    if (id == _serverId && _holder)
        return;
    _serverId = id;
    _replace(this, id);
    emit serverIdChanged();
}

void LibraryStatisticsHolder::setServerId(qint64 id)
{
    if (id == _serverId && _holder)
        return;
    _serverId = id;
    _replace(this, id);
    emit serverIdChanged();
}
