#pragma once

// The holder of `ServerListView` (ServerListView.qml beside it): the saved servers as list rows,
// in the order of the server list holder, with the mark of the current server.
//
// Rows follow the list holder by id: a new server is a row insert, a deleted one a row remove, a
// reordered one a row move and a changed one a data change, so the view keeps its delegates (and
// their pictures) and never resets. The mark follows the current-server holder (by default the
// shell's) the same way.
//
// `select(row)` makes a row's server the current one: the holder gets its id, the setting
// `lastUsedLibraryId` records it, the home or favourites page shown reloads (any other page gives
// way to home), and a server whose last login check failed is checked again, unless its stored
// password cannot be read: then nothing is sent and the view asks the user to sign in again
// (`signInNeeded`).

#include "common/router/app_router.h"
#include "common/state/emby_server_cubit.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ServerListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    // The row of the current server, -1 when none is current.
    Q_PROPERTY(int currentRow READ currentRow NOTIFY currentRowChanged)
    // Where the mark comes from and a selection goes; the shell's own holder unless set.
    Q_PROPERTY(CurrentServerHolder *currentServer READ currentServer WRITE setCurrentServer NOTIFY
                   currentServerChanged)

public:
    enum Role {
        ServerIdRole = Qt::UserRole + 1,
        // `displayName` when not empty, else `serverName`.
        NameRole,
        RemarkRole,
        // "Watched today" and the like; empty for a server never played on.
        LastWatchedRole,
        IsActiveRole,
        IsJellyfinRole,
        // Picture sources through the image cache ("image://zelvo/..."), empty when absent: the
        // server's icon, and the user's avatar (only with a non-empty avatar tag).
        IconSourceRole,
        AvatarSourceRole,
        SelectedRole,
    };
    Q_ENUM(Role)

    // Follows EmbyServerCubit::instance() and the application's router.
    explicit ServerListModel(QObject *parent = nullptr);
    // Tests: another list holder and router.
    ServerListModel(EmbyServerCubit *servers, AppRouter *router, QObject *parent = nullptr);
    ~ServerListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int currentRow() const;
    CurrentServerHolder *currentServer() const { return _current; }
    void setCurrentServer(CurrentServerHolder *holder);
    const QList<EmbyServer> &servers() const { return _rows; }

    Q_INVOKABLE void select(int row);

signals:
    // The chosen server's stored password cannot be read (its key is lost): the view opens the
    // server's sign-in (the edit dialog) for it.
    void signInNeeded(qint64 serverId);
    void countChanged();
    void currentRowChanged();
    void currentServerChanged();

private:
    void _sync();
    void _onCurrentChanged();
    int _rowOf(std::optional<qint64> id) const;

    QPointer<EmbyServerCubit> _servers;
    QPointer<AppRouter> _router;
    QPointer<CurrentServerHolder> _current;
    QMetaObject::Connection _currentConnection;
    QList<EmbyServer> _rows;
    std::optional<qint64> _currentId;
};
