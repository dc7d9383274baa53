// One running `Zelvo Kivra` per user. The first launch listens on a per-user local socket; a later
// launch connects, hands over its command line and ends. A lock on a file beside the socket orders
// two launches that start at the same moment, so exactly one of them becomes the running instance.
#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QStringList>

#include <chrono>
#include <memory>

#include "timersource.h"

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace zelvo::host {

// The lock of the running instance, on a file: held until `unlock` or the process's end, however it
// ends (the system drops it then). Nothing is written to the file: taking the lock touches no disk,
// where a lock file of the holder's process id is written and synced to the disk at every start
// (and a crashed holder's file removed first), on the GUI thread before anything else.
class InstanceLock
{
public:
    explicit InstanceLock(QString path);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Takes the lock unless another process (or another InstanceLock) holds it; does not wait.
    bool tryLock();
    void unlock();

private:
    QString _path;
#ifdef _WIN32
    std::unique_ptr<QLockFile> _file;
#else
    int _fd = -1;
#endif
};

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Role {
        Primary,      // this process is the running instance
        HandedOver,   // a running instance took this process's command line
        Refused,      // a running instance is there, and this command line is too long to take
    };

    // `directory` holds the socket and the lock file; empty means the user's runtime folder. The
    // time a later launch has to hand its message over runs on `timers` (the system's by default).
    explicit SingleInstance(QString directory = {}, QObject *parent = nullptr,
                            TimerSource &timers = TimerSource::system());
    ~SingleInstance() override;

    // Hands `arguments` to a running instance or becomes the running instance. Waits at most a few
    // seconds for an instance that is still starting; after that this process runs on its own. A
    // command line longer than a hand-over takes is refused when an instance runs (the process
    // ends; nothing reaches the running instance).
    QCoro::Task<Role> acquire(QStringList arguments);

    // Set by the running instance: the text a later launch receives with its acknowledgement
    // (on Windows, the main window's handle, so that the later launch can bring it to the front).
    void setAcknowledgement(QByteArray text) { _acknowledgement = std::move(text); }
    // The acknowledgement the running instance sent back after a hand-over.
    QByteArray receivedAcknowledgement() const { return _received; }

    // Stops being the running instance (a process that is ending): later launches are no longer
    // taken, and one of them becomes the running instance. Connections not yet read are dropped;
    // their launches find no running instance and start.
    void release();

    QString serverName() const { return _serverName; }
    bool isListening() const;

    // Largest hand-over message accepted. A later launch does not send a longer one; one that
    // comes all the same is answered "refused" and dropped unread.
    static constexpr qint64 kMaxMessageBytes = 64 * 1024;
    // A later launch sends its whole message at once; a connection that has not within this time
    // is closed, so that idle connections cannot pile up.
    static constexpr std::chrono::milliseconds kMessageDeadline{3000};

    // Connections of later launches whose message has not been read yet.
    int openConnections() const;

signals:
    // A later launch's command line (program path left out), in order.
    void argumentsReceived(const QStringList &arguments);

private:
    enum class HandOver { noInstance,
                          handedOver,
                          refused };
    QCoro::Task<HandOver> _tryHandOver(const QStringList &arguments);
    void _onNewConnection();
    void _onReadyRead(QLocalSocket *socket);

    QString _directory;
    QString _serverName;
    InstanceLock _lock;
    std::unique_ptr<QLocalServer> _server;
    QByteArray _acknowledgement;
    QByteArray _received;
    TimerSource &_timers;
};

// The arguments of a command line that are links: absolute URLs whose scheme is longer than one
// letter (so that a Windows drive path such as C:\x is not taken for a link).
QStringList linksFromArguments(const QStringList &arguments);

}   // namespace zelvo::host
