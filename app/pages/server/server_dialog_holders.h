#pragma once
// The server dialogs' holders as QML types of ZelvoApp.
//
// The holders that work on one stored server take its id at construction; a view creates them
// through a small holder of its own that has a `serverId` property and makes the inner holder when
// the id is set (`ServerRoutingHolder { serverId: 3 }` → `.cubit`). The inner holder is closed and
// released with its owner, so answers that come after the dialog closed change nothing.
//
// The holders that need no id (login, password, icon packs, address fields, list actions) are
// registered as they are.

#include "pages/server/icon_pack_cubit.h"
#include "pages/server/server_account_cubits.h"
#include "pages/server/server_add_cubit.h"
#include "pages/server/server_address.h"
#include "pages/server/server_list_actions.h"
#include "pages/server/server_routing_cubit.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

struct ServerAddCubitForeign
{
    Q_GADGET
    QML_FOREIGN(ServerAddCubit)
    QML_NAMED_ELEMENT(ServerAddCubit)
};

struct ServerAddressEntryForeign
{
    Q_GADGET
    QML_FOREIGN(ServerAddressEntry)
    QML_NAMED_ELEMENT(ServerAddressEntry)
};

struct ServerUpdatePasswordCubitForeign
{
    Q_GADGET
    QML_FOREIGN(ServerUpdatePasswordCubit)
    QML_NAMED_ELEMENT(ServerUpdatePasswordCubit)
};

struct IconPackCubitForeign
{
    Q_GADGET
    QML_FOREIGN(IconPackCubit)
    QML_NAMED_ELEMENT(IconPackCubit)
};

struct ServerListActionsForeign
{
    Q_GADGET
    QML_FOREIGN(ServerListActions)
    QML_NAMED_ELEMENT(ServerListActions)
};

struct ServerRoutingCubitForeign
{
    Q_GADGET
    QML_FOREIGN(ServerRoutingCubit)
    QML_NAMED_ELEMENT(ServerRoutingCubit)
    QML_UNCREATABLE("made by ServerRoutingHolder")
};

struct LibraryManageCubitForeign
{
    Q_GADGET
    QML_FOREIGN(LibraryManageCubit)
    QML_NAMED_ELEMENT(LibraryManageCubit)
    QML_UNCREATABLE("made by LibraryManageHolder")
};

struct LibraryStatisticsCubitForeign
{
    Q_GADGET
    QML_FOREIGN(LibraryStatisticsCubit)
    QML_NAMED_ELEMENT(LibraryStatisticsCubit)
    QML_UNCREATABLE("made by LibraryStatisticsHolder")
};

// The stored fields a dialog starts from, read once when `serverId` is set: the edit dialog's
// prefill, the password dialog's old password, the remark dialog's text.
class ServerRecord : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 serverId READ serverId WRITE setServerId NOTIFY changed)
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    // The name shown in the list: the display name, else the server's own name.
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString serverUrl READ serverUrl NOTIFY changed)
    Q_PROPERTY(QString username READ username NOTIFY changed)
    Q_PROPERTY(QString password READ password NOTIFY changed)
    Q_PROPERTY(QString remark READ remark NOTIFY changed)

public:
    explicit ServerRecord(QObject *parent = nullptr)
        : QObject(parent) {}

    qint64 serverId() const { return _serverId; }
    void setServerId(qint64 id);
    bool found() const { return _server.has_value(); }
    QString displayName() const;
    QString name() const;
    QString serverUrl() const;
    QString username() const;
    QString password() const;
    QString remark() const;

signals:
    void changed();

private:
    qint64 _serverId = -1;
    std::optional<EmbyServer> _server;
};

// Owns one holder made for a server id; a new id replaces (and closes) the previous one.
template <class Holder>
class ServerBoundHolder
{
protected:
    Holder *_replace(QObject *owner, qint64 id)
    {
        if (_holder) {
            _holder->close();
            _holder->deleteLater();
        }
        _holder = id >= 0 ? new Holder(id, owner) : nullptr;
        return _holder;
    }
    void _release()
    {
        if (_holder)
            _holder->close();
    }
    QPointer<Holder> _holder;
};

class ServerRoutingHolder : public QObject, private ServerBoundHolder<ServerRoutingCubit>
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 serverId READ serverId WRITE setServerId NOTIFY serverIdChanged)
    Q_PROPERTY(ServerRoutingCubit *cubit READ cubit NOTIFY serverIdChanged)

public:
    explicit ServerRoutingHolder(QObject *parent = nullptr)
        : QObject(parent) {}
    ~ServerRoutingHolder() override { _release(); }

    qint64 serverId() const { return _serverId; }
    void setServerId(qint64 id);
    ServerRoutingCubit *cubit() const { return _holder; }

signals:
    void serverIdChanged();

private:
    qint64 _serverId = -1;
};

class LibraryManageHolder : public QObject, private ServerBoundHolder<LibraryManageCubit>
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 serverId READ serverId WRITE setServerId NOTIFY serverIdChanged)
    Q_PROPERTY(LibraryManageCubit *cubit READ cubit NOTIFY serverIdChanged)

public:
    explicit LibraryManageHolder(QObject *parent = nullptr)
        : QObject(parent) {}
    ~LibraryManageHolder() override { _release(); }

    qint64 serverId() const { return _serverId; }
    void setServerId(qint64 id);
    LibraryManageCubit *cubit() const { return _holder; }

signals:
    void serverIdChanged();

private:
    qint64 _serverId = -1;
};

class LibraryStatisticsHolder : public QObject, private ServerBoundHolder<LibraryStatisticsCubit>
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 serverId READ serverId WRITE setServerId NOTIFY serverIdChanged)
    Q_PROPERTY(LibraryStatisticsCubit *cubit READ cubit NOTIFY serverIdChanged)

public:
    explicit LibraryStatisticsHolder(QObject *parent = nullptr)
        : QObject(parent) {}
    ~LibraryStatisticsHolder() override { _release(); }

    qint64 serverId() const { return _serverId; }
    void setServerId(qint64 id);
    LibraryStatisticsCubit *cubit() const { return _holder; }

signals:
    void serverIdChanged();

private:
    qint64 _serverId = -1;
};
