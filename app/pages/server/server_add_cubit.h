#pragma once
// The login of the add/edit server dialog: asks the server for its name and kind, logs in with
// the entries, stores the server (new, or the edited record with the login fields replaced) and
// reloads the server list. One login at a time: a second call while one runs does nothing, so a
// second press of Login cannot store the server twice.

#include <QCoro/QCoroTask>

#include <optional>

#include "common/state/cubit.h"
#include "models/local/emby_server.h"

class ServerAddCubit : public Cubit<bool>
{
    Q_OBJECT
    // True while a login runs; the view covers the form and disables Login.
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)

public:
    explicit ServerAddCubit(QObject *parent = nullptr)
        : Cubit<bool>(false, parent) {}

    bool running() const { return state(); }

    // Completes with the stored server's id, or none after a failure (shown as an error toast,
    // a refused login included) or while another login of this holder runs.
    QCoro::Task<std::optional<qint64>> loginServer(QString displayName, std::optional<EmbyServer> server,
                                                   QString password, QString url, QString username);

    // The view's call: edits the server with `serverId` (none or negative: adds one). Emits
    // `finished` with the id after a success.
    Q_INVOKABLE void login(const QString &displayName, qint64 serverId, const QString &password, const QString &url,
                           const QString &username);

    // The user name field's check on Login: "Please enter the username" when empty, else empty.
    Q_INVOKABLE static QString usernameError(const QString &username);

signals:
    void finished(qint64 serverId);
};
