#include "single_instance.h"

#include "objectguard.h"
#include "timedwait.h"

#include <qcoro/qcorotimer.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QUrl>

#include <chrono>

#ifdef _WIN32
#include <QLockFile>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcInstance, "zelvo.host.instance", QtWarningMsg)

namespace zelvo::host {
namespace {

using namespace std::chrono_literals;

QString defaultDirectory()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) {
#ifdef _WIN32
        dir = QDir::tempPath();
#else
        dir = QDir::tempPath() + QStringLiteral("/zelvo-kivra-") + QString::number(getuid());
#endif
    }
    QDir().mkpath(dir);
    return dir;
}

QString serverNameFor(const QString &directory)
{
#ifdef _WIN32
    // Named pipes live in their own namespace: make the name per user instead of per folder.
    return QStringLiteral("zelvo-kivra-") + QString::fromLatin1(qgetenv("USERNAME").toHex());
#else
    return QDir(directory).filePath(QStringLiteral("zelvo-kivra.socket"));
#endif
}

}   // namespace

// The deadline of one connection; it goes with the connection.
class ConnectionDeadline : public QObject
{
public:
    ConnectionDeadline(QLocalSocket *socket, TimerSource &timers, std::chrono::milliseconds limit)
        : QObject(socket)
    {
        _timer = timers.createTimer(true, [socket] {
            qCWarning(lcInstance) << "closed a connection that sent no complete message in time";
            socket->abort();
        });
        _timer->start(limit);
    }

private:
    std::unique_ptr<TimerSource::Timer> _timer;
};

InstanceLock::InstanceLock(QString path)
    : _path(std::move(path))
{
}

InstanceLock::~InstanceLock()
{
    unlock();
}

#ifdef _WIN32
bool InstanceLock::tryLock()
{
    if (!_file)
        _file = std::make_unique<QLockFile>(_path);
    return _file->isLocked() || _file->tryLock(0);
}

void InstanceLock::unlock()
{
    if (_file)
        _file->unlock();
}
#else
bool InstanceLock::tryLock()
{
    if (_fd >= 0)
        return true;
    const int fd = ::open(QFile::encodeName(_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCWarning(lcInstance) << "cannot open the instance lock" << _path << ":" << qt_error_string(errno);
        return false;
    }
    // Held by the open file: a second descriptor of this same process is refused too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    _fd = fd;
    return true;
}

void InstanceLock::unlock()
{
    // The file stays: removing it could let a launch lock a new file of the same name while another
    // still holds the old one.
    if (_fd >= 0) {
        ::close(_fd);
        _fd = -1;
    }
}
#endif

SingleInstance::SingleInstance(QString directory, QObject *parent, TimerSource &timers)
    : QObject(parent), _directory(directory.isEmpty() ? defaultDirectory() : std::move(directory)),
      _serverName(serverNameFor(_directory)), _lock(QDir(_directory).filePath(QStringLiteral("zelvo-kivra.lock"))),
      _timers(timers)
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::isListening() const
{
    return _server && _server->isListening();
}

QCoro::Task<SingleInstance::Role> SingleInstance::acquire(QStringList arguments)
{
    const ObjectGuard self(this);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const HandOver handOver = co_await _tryHandOver(arguments);
        if (!self)
            co_return Role::Primary;
        if (handOver == HandOver::handedOver)
            co_return Role::HandedOver;
        if (handOver == HandOver::refused)
            co_return Role::Refused;
        if (_lock.tryLock()) {
            // A running instance that crashed may have left its socket behind.
            QLocalServer::removeServer(_serverName);
            _server = std::make_unique<QLocalServer>();
            _server->setSocketOptions(QLocalServer::UserAccessOption);
            connect(_server.get(), &QLocalServer::newConnection, this, &SingleInstance::_onNewConnection);
            if (!_server->listen(_serverName))
                qCWarning(lcInstance) << "cannot listen for later launches:" << _server->errorString();
            co_return Role::Primary;
        }
        // Another launch holds the lock and is about to listen: ask it again shortly.
        if (waited.elapsed() > 5000) {
            qCWarning(lcInstance) << "another launch holds the instance lock; running without it";
            co_return Role::Primary;
        }
        co_await QCoro::sleepFor(50ms);
        if (!self)
            co_return Role::Primary;
    }
}

void SingleInstance::release()
{
    if (!_server)
        return;
    // The server goes first: closing it removes its socket's file, which after the unlock may be
    // the next running instance's.
    _server->close();
    _server.reset();
    _lock.unlock();
    qCDebug(lcInstance) << "no longer the running instance";
}

QCoro::Task<SingleInstance::HandOver> SingleInstance::_tryHandOver(const QStringList &arguments)
{
    QLocalSocket socket;
    // A missing or refused socket fails inside connectToServer already: only wait while the
    // connection is still being made.
    socket.connectToServer(_serverName, QIODevice::ReadWrite);
    if (socket.state() == QLocalSocket::ConnectingState) {
        QCoro::Task<bool> connecting = zelvo::untilSignalOrTime(&socket, &QLocalSocket::connected, 1000ms, [&socket] {
            return socket.state() == QLocalSocket::ConnectedState;
        });
        co_await std::move(connecting);
    }
    if (socket.state() != QLocalSocket::ConnectedState)
        co_return HandOver::noInstance;
    const QByteArray message = QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n';
    // The running instance would not read it: it is not sent, and this launch ends.
    if (message.size() > kMaxMessageBytes) {
        qCWarning(lcInstance).noquote() << QStringLiteral("the command line (%1 bytes) is longer than the %2 bytes the "
                                                          "running instance takes; it was not handed over")
                                               .arg(message.size())
                                               .arg(kMaxMessageBytes);
        co_return HandOver::refused;
    }
    socket.write(message);
    QCoro::Task<bool> writing = zelvo::untilSignalOrTime(&socket, &QLocalSocket::bytesWritten, 1000ms,
                                                         [&socket] { return socket.bytesToWrite() == 0; });
    co_await std::move(writing);
    // The running instance has the command line once it acknowledges; a missing acknowledgement
    // does not matter to this process, which ends either way.
    QDeadlineTimer answerDue(1000ms);
    while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState && !answerDue.hasExpired()) {
        QCoro::Task<bool> reading = zelvo::untilSignalOrTime(
            &socket, &QLocalSocket::readyRead, std::chrono::milliseconds(answerDue.remainingTime()),
            [&socket] { return socket.canReadLine(); });
        if (!co_await std::move(reading))
            break;
    }
    const QByteArray reply = socket.readLine(1024);
    if (reply.trimmed() == "refused") {
        qCWarning(lcInstance) << "the running instance refused the command line";
        co_return HandOver::refused;
    }
    // Dropped unanswered: the instance stopped being the running one meanwhile (it is ending).
    if (reply.isEmpty() && socket.state() != QLocalSocket::ConnectedState)
        co_return HandOver::noInstance;
    _received = reply.trimmed();
    co_return HandOver::handedOver;
}

int SingleInstance::openConnections() const
{
    return _server ? int(_server->findChildren<QLocalSocket *>(Qt::FindDirectChildrenOnly).size()) : 0;
}

void SingleInstance::_onNewConnection()
{
    while (QLocalSocket *socket = _server->nextPendingConnection()) {
        new ConnectionDeadline(socket, _timers, kMessageDeadline);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { _onReadyRead(socket); });
        if (socket->bytesAvailable() > 0)
            _onReadyRead(socket);
    }
}

void SingleInstance::_onReadyRead(QLocalSocket *socket)
{
    // Longer than a message may be: answered, so that its launch ends rather than asks again.
    if (!socket->canReadLine() ? socket->bytesAvailable() > kMaxMessageBytes
                               : socket->peek(kMaxMessageBytes + 1).indexOf('\n') < 0) {
        qCWarning(lcInstance) << "refused a hand-over message longer than" << kMaxMessageBytes << "bytes";
        socket->disconnect(this);
        socket->write("refused\n");
        socket->flush();
        socket->disconnectFromServer();
        return;
    }
    if (!socket->canReadLine())
        return;
    const QByteArray line = socket->readLine(kMaxMessageBytes + 1);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    bool valid = error.error == QJsonParseError::NoError && document.isArray();
    QStringList arguments;
    if (valid) {
        for (const QJsonValue &value : document.array()) {
            if (!value.isString()) {
                valid = false;
                break;
            }
            arguments.append(value.toString());
        }
    }
    if (!valid) {
        qCWarning(lcInstance) << "ignored a malformed hand-over message";
        socket->abort();
        return;
    }
    socket->write(_acknowledgement.isEmpty() ? QByteArray("ok\n") : QByteArray("ok ") + _acknowledgement + '\n');
    socket->flush();
    socket->disconnectFromServer();
    emit argumentsReceived(arguments);
}

QStringList linksFromArguments(const QStringList &arguments)
{
    QStringList links;
    for (const QString &argument : arguments) {
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && !url.isRelative() && url.scheme().size() > 1)
            links.append(argument);
    }
    return links;
}

}   // namespace zelvo::host
