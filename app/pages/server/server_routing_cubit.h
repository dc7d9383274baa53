#pragma once
// The addresses of one server for the routing dialog: the failover row, the main address and the
// alternative addresses, each with its measured answer time, and the dialog's changes to them.

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>

#include "common/state/cubit.h"
#include "models/local/server_routing.h"

class EmbyServerCubit;

// One row of the routing dialog.
struct ServerRoutingRow
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(int index MEMBER index)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(bool checked MEMBER checked)
    Q_PROPERTY(bool failed MEMBER failed)
    Q_PROPERTY(bool editable MEMBER editable)
    Q_PROPERTY(bool movable MEMBER movable)

public:
    int index = 0;
    QString id;
    QString title;      // the name, else the url
    QString subtitle;   // the url when there is a name, else empty
    QString name;
    QString url;
    bool checked = false;    // the radio mark, following the stored fields
    bool failed = false;     // latency -1
    bool editable = false;   // rows 1 on
    bool movable = false;    // rows 2 on

    bool operator==(const ServerRoutingRow &other) const = default;
};

class ServerRoutingCubit : public Cubit<QList<ServerRoutingData>>
{
    Q_OBJECT
    Q_PROPERTY(QList<ServerRoutingRow> rows READ rows NOTIFY rowsChanged)
    // True while any row is being measured (the title's progress ring).
    Q_PROPERTY(bool measuring READ measuring NOTIFY stateChanged)
    // True while an address from the add/edit dialog is being saved; its Confirm waits for it.
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    // Monotonic milliseconds; tests replace the clock.
    using Clock = std::function<qint64()>;

    explicit ServerRoutingCubit(qint64 serverId, QObject *parent = nullptr, Clock clock = {});

    qint64 serverId() const { return _serverId; }
    QList<ServerRoutingRow> rows() const;
    bool measuring() const;
    bool saving() const { return _saving; }

    // Rebuilds the rows from the stored server, without measurements.
    void initData();
    // Measures rows 1 on at once; each answer marks its row, found by id among the rows as they are
    // then. A finished measurement is at least 1 ms (0 means "measuring").
    QCoro::Task<void> ping();

    QCoro::Task<void> updateOrInsertServerRouting(ServerRouting routing);
    QCoro::Task<void> updateMainServerRouting(ServerRouting routing);
    QCoro::Task<void> deleteServerRouting(ServerRouting routing);

    // The view's calls.
    Q_INVOKABLE void startPing();
    Q_INVOKABLE void selectRow(int index);        // row 0: failover; rows 1 on: that address
    Q_INVOKABLE void deleteRow(int index);        // rows 2 on, after the user confirmed
    Q_INVOKABLE void moveRow(int from, int to);   // rows 2 on
    // The add/edit dialog's confirm after its address checked out: `id` is the edited row's id
    // (empty for the main address) unless `adding`, when a new one is made. Saves, rebuilds,
    // measures again, then emits routingSaved (the view closes the add/edit dialog). One save at a
    // time: a call while one runs (a double click on Confirm) does nothing.
    Q_INVOKABLE void submitRouting(bool adding, const QString &id, const QString &name, const QString &url);

signals:
    void rowsChanged();
    void routingSaved();
    void savingChanged();

private:
    void _setLatency(const QString &id, qint64 latency);
    QCoro::Task<void> _pingOne(ServerRouting routing);

    qint64 _serverId;
    Clock _clock;
    QElapsedTimer _timer;
    bool _saving = false;
};
