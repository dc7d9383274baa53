#pragma once
// What the server list in the navigation pane does with its rows: choosing the current server,
// reordering, the strm direct-link toggle, the results of the edit, icon and remark dialogs, and
// deleting (switching away first only when the deleted server is the current one). The rows are
// read from EmbyServerCubit on every change (`rows`).

#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <optional>

class AppRouter;
class AppConfigCubit;
class CurrentServerHolder;
class EmbyServerCubit;
class RefreshCubit;

class ServerListActions : public QObject
{
    Q_OBJECT
    // One map per server in list order: id, name (display name, else server name), remark,
    // isActive, strmDirectLinkPlay, selected (the current server), lastWatchedDate text (empty
    // when none).
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)

public:
    // Null arguments take the application's own: AppRouter::instance() (and its shell server),
    // MyAppState's refresh holder, AppConfigCubit::instance(), EmbyServerCubit::instance().
    explicit ServerListActions(AppRouter *router = nullptr, RefreshCubit *refresh = nullptr,
                               AppConfigCubit *config = nullptr, EmbyServerCubit *servers = nullptr,
                               QObject *parent = nullptr);

    QVariantList rows() const;

    // A click on a row (also on the current one).
    Q_INVOKABLE void selectServer(qint64 id);
    // A drop; the same index does nothing.
    Q_INVOKABLE void moveServer(int from, int to);
    // Turning it off happens at once (false); turning it on needs the user's confirmation first
    // (true): the view asks, then calls setStrmDirectLinkPlayConfirmed.
    Q_INVOKABLE bool toggleStrmDirectLinkPlay(qint64 id);
    Q_INVOKABLE void setStrmDirectLinkPlayConfirmed(qint64 id);
    // The edit dialog closed with this id (only while the list is shown).
    Q_INVOKABLE void editFinished(qint64 id);
    // The icon dialog closed with a text (an address, or empty to restore the default look).
    Q_INVOKABLE void setIconUrl(qint64 id, const QString &url);
    // The remark dialog closed with a text.
    Q_INVOKABLE void updateRemark(qint64 id, const QString &remark);
    // The delete confirmation was confirmed.
    Q_INVOKABLE void deleteServer(qint64 id);
    // The name the delete confirmation shows.
    Q_INVOKABLE QString displayName(qint64 id) const;

signals:
    void rowsChanged();

private:
    void _updateCurrentServer(std::optional<qint64> id);
    CurrentServerHolder *_current() const;

    QPointer<AppRouter> _router;
    QPointer<RefreshCubit> _refresh;
    QPointer<AppConfigCubit> _config;
    QPointer<EmbyServerCubit> _servers;
};
