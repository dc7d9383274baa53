#pragma once
// The holders of three small server dialogs: changing the user's password on the server (the
// stored password follows only once the server accepted it), the server's libraries in the user's
// order with their visibility, and the library counts (a cached answer first, then the network's).

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

#include "common/network/http_types.h"
#include "common/state/cubit.h"
#include "models/local/emby_server.h"
#include "models/remote/item_list.h"
#include "models/remote/library_counts.h"

class ServerUpdatePasswordCubit : public Cubit<bool>
{
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)
    // "Passwords do not match" while the last confirm had different new and confirmation texts.
    Q_PROPERTY(QString mismatchError READ mismatchError NOTIFY mismatchErrorChanged)

public:
    explicit ServerUpdatePasswordCubit(QObject *parent = nullptr)
        : Cubit<bool>(false, parent) {}

    bool running() const { return state(); }
    QString mismatchError() const { return _mismatchError; }

    // Sends the change; on success stores the new password into the server record as the list
    // holds it now. Failures toast (a 401 as an expired login) and give false.
    QCoro::Task<bool> updatePassword(EmbyServer server, QString oldPassword, QString newPassword);

    // The dialog's confirm: different new and confirmation texts send nothing. On success the
    // list is reloaded, "Password Updated Successfully" toasted and `succeeded` emitted (the view
    // closes the dialog).
    Q_INVOKABLE void confirm(qint64 serverId, const QString &oldPassword, const QString &newPassword,
                             const QString &confirmation);

signals:
    void mismatchErrorChanged();
    void succeeded();

private:
    QString _mismatchError;
};

struct LibraryManageState
{
    bool loading = false;
    QList<Item> libraries;
    bool operator==(const LibraryManageState &other) const = default;
};

// One library of the manage dialog.
struct LibraryManageRow
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(bool hidden MEMBER hidden)

public:
    QString id;
    QString name;
    bool hidden = false;

    bool operator==(const LibraryManageRow &other) const = default;
};

class LibraryManageCubit : public Cubit<LibraryManageState>
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    // The libraries as shown, in the user's order. Follows the stored server (order and hidden
    // marks change at once).
    Q_PROPERTY(QList<LibraryManageRow> rows READ rows NOTIFY rowsChanged)

public:
    explicit LibraryManageCubit(qint64 serverId, QObject *parent = nullptr);

    bool loading() const { return state().loading; }
    QList<LibraryManageRow> rows() const;
    // The shown order: the server's own when the stored order is empty; else listed ids by their
    // place, unlisted libraries after them in the server's order.
    static QList<Item> ordered(const QList<Item> &libraries, const QStringList &order);

    QCoro::Task<void> getLibraryList();

    Q_INVOKABLE void load() { getLibraryList(); }
    Q_INVOKABLE void toggleVisible(const QString &libraryId);
    // A drop: the list as shown is what gets reordered; the same position does nothing.
    Q_INVOKABLE void moveLibrary(int from, int to);
    Q_INVOKABLE void restoreDefault();

signals:
    void rowsChanged();

private:
    qint64 _serverId;
};

class LibraryStatisticsCubit : public Cubit<std::optional<LibraryCounts>>
{
    Q_OBJECT
    Q_PROPERTY(qint64 movieCount READ movieCount NOTIFY stateChanged)
    Q_PROPERTY(qint64 seriesCount READ seriesCount NOTIFY stateChanged)
    Q_PROPERTY(qint64 episodeCount READ episodeCount NOTIFY stateChanged)

public:
    explicit LibraryStatisticsCubit(qint64 serverId, QObject *parent = nullptr)
        : Cubit<std::optional<LibraryCounts>>(std::nullopt, parent), _serverId(serverId)
    {
    }

    qint64 movieCount() const { return state() ? state()->movieCount : 0; }
    qint64 seriesCount() const { return state() ? state()->seriesCount : 0; }
    qint64 episodeCount() const { return state() ? state()->episodeCount : 0; }

    // The cached and the network answer, asked at once. A cached answer that arrives after the
    // network's is dropped (it is older); a missing cache entry is silent.
    QCoro::Task<void> getLibraryCounts();
    Q_INVOKABLE void load() { getLibraryCounts(); }

    // One of the two requests; public for its tests.
    QCoro::Task<void> _getLibraryCounts(EmbyServer server, CacheMode mode);

private:
    qint64 _serverId;
    bool _networkShown = false;
};
