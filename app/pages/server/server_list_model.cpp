/*
 * Keeps a copy of the saved servers as list rows and brings it in line with the server holder by
 * single row steps. Each state change of that holder runs _sync, which compares the copy with the
 * wanted list and reports removals, moves, inserts and data changes. The current server is kept
 * apart as an id, and its row is looked up when needed, so it stays right while rows shift.
 * Choosing a row writes to the current-server holder, and the mark moves only when that holder
 * reports back.
 */
#include "pages/server/server_list_model.h"

#include "common/cache/image_provider.h"
#include "common/global/app_config_cubit.h"
#include "common/network/emby_urls.h"
#include "common/router/app_shell.h"
#include "common/state/item_cubit.h"
#include "s.h"

#include <QUrl>

namespace {

QString listedNameOf(const EmbyServer &server)
{
    const std::optional<QString> &display = server.displayName();
    return display && !display->isEmpty() ? *display : server.serverName();
}

}   // namespace

// Hands over to the other constructor, so both set up the same connections.
ServerListModel::ServerListModel(QObject *parent)
    : ServerListModel(&EmbyServerCubit::instance(), AppRouter::instance(), parent)
{
}

ServerListModel::ServerListModel(EmbyServerCubit *servers, AppRouter *router, QObject *parent)
    : QAbstractListModel(parent), _servers(servers), _router(router)
{
    if (_servers)
        connect(_servers, &CubitBase::stateChanged, this, &ServerListModel::_sync);
    // The current id is taken while there are no rows yet; the _sync that follows inserts them and
    // reports the current row.
    setCurrentServer(_router ? _router->shellServer() : nullptr);
    _sync();
}

ServerListModel::~ServerListModel() = default;

int ServerListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent has none.
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant ServerListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const EmbyServer &server = _rows.at(index.row());
    switch (role) {
    case ServerIdRole:
        return server.id() ? QVariant(*server.id()) : QVariant();
    case Qt::DisplayRole:
    case NameRole:
        return listedNameOf(server);
    case RemarkRole:
        return server.remark();
    case LastWatchedRole:
        return server.getLastWatchedDateString(S()).value_or(QString());
    case IsActiveRole:
        return server.isActive();
    case IsJellyfinRole:
        return server.isJellyfin();
    case IconSourceRole:
        return imageSource(server.iconUrl());
    case AvatarSourceRole: {
        const std::optional<QString> &tag = server.avatarTag();
        return tag && !tag->isEmpty() ? imageSource(EmbyUrls::getAvatarUrl(server, tag)) : QString();
    }
    case SelectedRole:
        // Without a current id no row is marked, not even a server that has no id itself.
        return _currentId.has_value() && server.id() == _currentId;
    default:
        return {};
    }
}

QHash<int, QByteArray> ServerListModel::roleNames() const
{
    return {{ServerIdRole, "serverId"}, {NameRole, "name"}, {RemarkRole, "remark"}, {LastWatchedRole, "lastWatched"}, {IsActiveRole, "isActive"}, {IsJellyfinRole, "isJellyfin"}, {IconSourceRole, "iconSource"}, {AvatarSourceRole, "avatarSource"}, {SelectedRole, "selected"}};
}

int ServerListModel::_rowOf(std::optional<qint64> id) const
{
    // An empty id must not be searched for, as it would equal that of a server without an id.
    if (!id)
        return -1;
    for (int row = 0; row < _rows.size(); ++row) {
        if (_rows.at(row).id() == id)
            return row;
    }
    return -1;
}

int ServerListModel::currentRow() const
{
    return _rowOf(_currentId);
}

void ServerListModel::setCurrentServer(CurrentServerHolder *holder)
{
    if (_current == holder)
        return;
    // Drops the link to the former holder, whose changes would otherwise still call
    // _onCurrentChanged. On the first call the connection is empty and this does nothing.
    disconnect(_currentConnection);
    _current = holder;
    if (_current)
        _currentConnection = connect(_current, &CubitBase::stateChanged, this, &ServerListModel::_onCurrentChanged);
    emit currentServerChanged();
    _onCurrentChanged();
}

void ServerListModel::_onCurrentChanged()
{
    const std::optional<qint64> id = _current ? _current->state() : std::nullopt;
    if (id == _currentId)
        return;
    // The old row has to be found before the id is overwritten. When the mark goes from row 2 to
    // row 0, both report SelectedRole; a side with no row (-1) is skipped.
    const int before = _rowOf(_currentId);
    _currentId = id;
    const int after = _rowOf(_currentId);
    for (int row : {before, after}) {
        if (row >= 0)
            emit dataChanged(index(row), index(row), {SelectedRole});
    }
    if (before != after)
        emit currentRowChanged();
}

// Example: rows A, B, C and wanted C, A, D. B is removed, leaving A, C; C moves up from 1 to 0; A
// already fits at 1; D is inserted at 2. Each change of `_rows` sits between its begin and end
// calls, as Qt's model rules demand, so views never see a half-made step.
void ServerListModel::_sync()
{
    // With the server holder gone or its list not loaded, the wanted list is empty and all rows
    // are removed.
    const QList<EmbyServer> wanted = _servers ? _servers->state().servers.value_or(QList<EmbyServer>()) : QList<EmbyServer>();
    const int currentBefore = currentRow();
    const qsizetype countBefore = _rows.size();

    // Rows whose server is gone, from the end so the rows above keep their numbers.
    for (int row = int(_rows.size()) - 1; row >= 0; --row) {
        const std::optional<qint64> id = _rows.at(row).id();
        const bool kept = std::any_of(wanted.begin(), wanted.end(), [&](const EmbyServer &s) { return s.id() == id; });
        if (!kept) {
            beginRemoveRows({}, row, row);
            _rows.removeAt(row);
            endRemoveRows();
        }
    }
    // Then row by row in the wanted order: the same server changed in place, one further down
    // moved up, a new one inserted.
    for (int row = 0; row < wanted.size(); ++row) {
        const EmbyServer &server = wanted.at(row);
        if (row < _rows.size() && _rows.at(row).id() == server.id()) {
            // Only a server that differs is reported, and without a role list, which tells views
            // that any role may have changed.
            if (!(_rows.at(row) == server)) {
                _rows[row] = server;
                emit dataChanged(index(row), index(row));
            }
            continue;
        }
        // Rows above `row` already match the wanted list, so the search needs to look only below
        // it.
        int from = -1;
        for (int other = row + 1; other < _rows.size(); ++other) {
            if (_rows.at(other).id() == server.id()) {
                from = other;
                break;
            }
        }
        if (from >= 0) {
            beginMoveRows({}, from, from, {}, row);
            _rows.move(from, row);
            endMoveRows();
            if (!(_rows.at(row) == server)) {
                _rows[row] = server;
                emit dataChanged(index(row), index(row));
            }
        } else {
            beginInsertRows({}, row, row);
            _rows.insert(row, server);
            endInsertRows();
        }
    }
    if (_rows.size() != countBefore)
        emit countChanged();
    // The current row can shift although the current id stayed the same, for example when a server
    // above it is removed.
    if (currentRow() != currentBefore)
        emit currentRowChanged();
}

void ServerListModel::select(int row)
{
    if (row < 0 || row >= _rows.size())
        return;
    // A copy, not a reference: the calls below can change the lists that `_rows` follows, and the
    // server is still needed at the end.
    const EmbyServer server = _rows.at(row);
    const std::optional<qint64> id = server.id();
    if (!id)
        return;
    if (_current)
        _current->emitServerId(id);
    if (AppConfigCubit *settings = AppConfigCubit::instance()) {
        AppConfigUpdate changes;
        changes.lastUsedLibraryId = *id;
        settings->update(changes);
    }
    if (_router) {
        const QString path = _router->currentPath();
        if (path == QLatin1String("/") || path == QLatin1String("/favorite"))
            MyAppState::instance()->refreshCubit()->refresh(path);
        else
            _router->goBranch(0);
    }
    // A login that cannot be read is no working login, whatever the last check found.
    if (server.isActive() && !server.tokenUnreadable())
        return;
    // Reached when the server is inactive or its token cannot be read. A readable password is
    // enough to check the login again.
    if (server.passwordUnreadable())
        emit signInNeeded(*id);
    else if (_servers)
        _servers->initUserInfo({server});
}
