#pragma once
// What the server list in the navigation pane does with its rows: choosing the current server,
// reordering, the strm direct-link toggle, the results of the edit, icon and remark dialogs, and
// deleting (switching away first only when the deleted server is the current one). The rows are
// read from EmbyServerCubit on every change (`rows`).

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppRouter;
class AppConfigCubit;
class CurrentServerHolder;
class EmbyServerCubit;
class RefreshCubit;

// One server of the list as the pane's menu reads it.
struct ServerListRow
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString remark MEMBER remark)
    Q_PROPERTY(bool isActive MEMBER isActive)
    Q_PROPERTY(bool strmDirectLinkPlay MEMBER strmDirectLinkPlay)
    Q_PROPERTY(bool selected MEMBER selected)
    Q_PROPERTY(QString lastWatchedDate MEMBER lastWatchedDate)

public:
    qint64 id = -1;
    QString name;   // the display name, else the server's name
    QString remark;
    bool isActive = false;
    bool strmDirectLinkPlay = false;
    bool selected = false;     // the current server
    QString lastWatchedDate;   // its text, empty when none

    bool operator==(const ServerListRow &other) const = default;
};

class ServerListActions : public QObject
{
    Q_OBJECT
    // One row per server in list order.
    Q_PROPERTY(QList<ServerListRow> rows READ rows NOTIFY rowsChanged)

public:
    // Null arguments take the application's own: AppRouter::instance() (and its shell server),
    // MyAppState's refresh holder, AppConfigCubit::instance(), EmbyServerCubit::instance().
    explicit ServerListActions(AppRouter *router = nullptr, RefreshCubit *refresh = nullptr,
                               AppConfigCubit *config = nullptr, EmbyServerCubit *servers = nullptr,
                               QObject *parent = nullptr);

    QList<ServerListRow> rows() const;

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
