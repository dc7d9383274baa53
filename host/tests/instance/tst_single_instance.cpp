// Two "launches" in one process share a folder: the first becomes the running instance, later
// ones hand their command lines over. Malformed or oversized peers are dropped without harm; a lock
// file left behind holds nobody back. One case runs the running instance in a process of its own
// (this program started again as a child), and kills it.
#include "single_instance.h"
#include "timersource.h"

#include <QCoro/QCoroTask>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLockFile>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>

using namespace zelvo::host;
using Role = SingleInstance::Role;

namespace {

// Set to a folder, this program is a running instance there instead of the tests: it prints
// "primary" once it runs, then each command line handed over to it, one line each, until it ends.
constexpr const char *childFolderVariable = "ZELVO_TEST_INSTANCE_FOLDER";

int runInstance(const QString &folder)
{
    SingleInstance instance(folder);
    QObject::connect(&instance, &SingleInstance::argumentsReceived, [](const QStringList &arguments) {
        std::printf("received %s\n", qPrintable(arguments.join(QLatin1Char(' '))));
        std::fflush(stdout);
    });
    const Role role = QCoro::waitFor(instance.acquire({}));
    std::printf("%s\n", role == Role::Primary ? "primary" : "handed over");
    std::fflush(stdout);
    return role == Role::Primary ? QCoreApplication::exec() : 1;
}

}   // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

public:
    // Started as the running instance of another process (before the tests' application is made).
    static void initMain()
    {
        if (!qEnvironmentVariableIsSet(childFolderVariable))
            return;
        int code = 0;
        {
            int argc = 1;
            char name[] = "tst_single_instance";
            char *argv[] = {name, nullptr};
            QCoreApplication app(argc, argv);
            code = runInstance(qEnvironmentVariable(childFolderVariable));
        }
        std::exit(code);
    }

private:
    std::unique_ptr<QTemporaryDir> _dir;

private slots:
    void init() { _dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() { _dir.reset(); }

    void laterLaunchHandsOverItsCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("trakt link") << QStringList{"zelvo://trakt?code=abc123"};
        QTest::newRow("no arguments") << QStringList{};
        QTest::newRow("order, spaces, empty and non-BMP text kept")
            << QStringList{"--flag", "two words", "", QString::fromUtf8("\xF0\x9F\x8E\xAC film \xE7\x94\xB5\xE5\xBD\xB1")};
    }

    void laterLaunchHandsOverItsCommandLine()
    {
        QFETCH(QStringList, arguments);
        SingleInstance first(_dir->path());
        QCOMPARE(QCoro::waitFor(first.acquire({"first"})), Role::Primary);
        QVERIFY(first.isListening());
        QSignalSpy received(&first, &SingleInstance::argumentsReceived);

        SingleInstance second(_dir->path());
        QCOMPARE(QCoro::waitFor(second.acquire(arguments)), Role::HandedOver);
        QVERIFY(!second.isListening());
        QCOMPARE(second.receivedAcknowledgement(), QByteArray("ok"));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), arguments);
    }

    void acknowledgementCarriesTheRunningWindow()
    {
        SingleInstance first(_dir->path());
        QCOMPARE(QCoro::waitFor(first.acquire({})), Role::Primary);
        first.setAcknowledgement("12345");
        SingleInstance second(_dir->path());
        QCOMPARE(QCoro::waitFor(second.acquire({"x"})), Role::HandedOver);
        QCOMPARE(second.receivedAcknowledgement(), QByteArray("ok 12345"));
    }

    // An instance that is ending gives the place up: the next launch becomes the running
    // instance, and the one that ended takes nothing of it along (not its socket) as it goes.
    void aReleasedInstanceLetsTheNextLaunchRun()
    {
        auto ending = std::make_unique<SingleInstance>(_dir->path());
        QCOMPARE(QCoro::waitFor(ending->acquire({})), Role::Primary);
        QSignalSpy handedToTheEnding(ending.get(), &SingleInstance::argumentsReceived);
        ending->release();
        QVERIFY(!ending->isListening());

        SingleInstance next(_dir->path());
        QCOMPARE(QCoro::waitFor(next.acquire({"zelvo://trakt?code=3"})), Role::Primary);
        QVERIFY(next.isListening());
        ending.reset();
        QCOMPARE(handedToTheEnding.size(), 0);

        QSignalSpy received(&next, &SingleInstance::argumentsReceived);
        SingleInstance later(_dir->path());
        QCOMPARE(QCoro::waitFor(later.acquire({"zelvo://trakt?code=4"})), Role::HandedOver);
        QTRY_COMPARE(received.size(), 1);
    }

    void twoSimultaneousLaunchesMakeOneRunningInstance()
    {
        SingleInstance a(_dir->path());
        SingleInstance b(_dir->path());
        QSignalSpy receivedByA(&a, &SingleInstance::argumentsReceived);
        QSignalSpy receivedByB(&b, &SingleInstance::argumentsReceived);
        // Both start before either has finished: the lock decides.
        QCoro::Task<Role> taskA = a.acquire({"from a"});
        QCoro::Task<Role> taskB = b.acquire({"from b"});
        const Role roleA = QCoro::waitFor(std::move(taskA));
        const Role roleB = QCoro::waitFor(std::move(taskB));
        QCOMPARE(int(roleA == Role::Primary) + int(roleB == Role::Primary), 1);
        if (roleA == Role::Primary) {
            QTRY_COMPARE(receivedByA.size(), 1);
            QCOMPARE(receivedByA.at(0).at(0).toStringList(), QStringList{"from b"});
        } else {
            QTRY_COMPARE(receivedByB.size(), 1);
            QCOMPARE(receivedByB.at(0).at(0).toStringList(), QStringList{"from a"});
        }
    }

    void launchWaitsForAnInstanceThatIsStillStarting()
    {
        // Another launch holds the lock but does not listen yet.
        QLockFile starting(_dir->filePath("zelvo-kivra.lock"));
        QVERIFY(starting.tryLock(0));
        SingleInstance later(_dir->path());
        QCoro::Task<Role> task = later.acquire({"zelvo://trakt?code=2"});
        QTest::qWait(300);

        // Now it listens: the waiting launch hands over instead of starting a second instance.
        QLocalServer server;
        QVERIFY(server.listen(later.serverName()));
        QByteArray message;
        connect(&server, &QLocalServer::newConnection, this, [&] {
            QLocalSocket *peer = server.nextPendingConnection();
            connect(peer, &QLocalSocket::readyRead, peer, [&message, peer] {
                message += peer->readAll();
                if (message.endsWith('\n')) {
                    peer->write("ok\n");
                    peer->disconnectFromServer();
                }
            });
        });
        QCOMPARE(QCoro::waitFor(std::move(task)), Role::HandedOver);
        QCOMPARE(message, QByteArray("[\"zelvo://trakt?code=2\"]\n"));
    }

    void leftoverSocketOfADeadInstanceIsReplaced()
    {
        // A crashed instance leaves its socket file but no longer holds the lock.
        QFile stale(_dir->filePath("zelvo-kivra.socket"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance instance(_dir->path());
        QCOMPARE(QCoro::waitFor(instance.acquire({})), Role::Primary);
        QVERIFY(instance.isListening());
    }

    // A command line longer than the running instance takes is not sent: the launch is refused
    // (and ends) rather than waiting and running a second instance; the running one goes on.
    void tooLongACommandLineIsRefused()
    {
        SingleInstance first(_dir->path());
        QCOMPARE(QCoro::waitFor(first.acquire({})), Role::Primary);
        QSignalSpy received(&first, &SingleInstance::argumentsReceived);

        SingleInstance second(_dir->path());
        const QString link = QStringLiteral("zelvo://trakt?code=") + QString(70000, QLatin1Char('x'));
        QCOMPARE(QCoro::waitFor(second.acquire({link})), Role::Refused);
        QVERIFY(!second.isListening());
        QVERIFY(first.isListening());

        SingleInstance later(_dir->path());
        QCOMPARE(QCoro::waitFor(later.acquire({"zelvo://trakt?code=1"})), Role::HandedOver);
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), QStringList{"zelvo://trakt?code=1"});
    }

    // The lock is the system's, on the file: what a file left behind says holds nobody back, even
    // when it names a process that runs (a crashed instance's process id taken over by another
    // program of the same name), and taking the lock writes nothing to the disk, where the start
    // would wait for the write to be synced.
    void aLockFileLeftBehindHoldsNoLaunchBack()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("holds the instance lock")));
        const QString path = _dir->filePath("zelvo-kivra.lock");
        {
            // A lock file as a lock-file holder writes it: process id, program name, host.
            QLockFile writer(path);
            QVERIFY(writer.tryLock(0));
            qint64 pid = 0;
            QString name, host;
            QVERIFY(writer.getLockInfo(&pid, &host, &name));
            QCOMPARE(pid, QCoreApplication::applicationPid());
            // Left behind as a crash leaves it: the file stays, nobody holds it.
            QFile copy(path);
            QVERIFY(copy.open(QIODevice::ReadOnly));
            const QByteArray content = copy.readAll();
            copy.close();
            writer.unlock();
            QFile left(path);
            QVERIFY(left.open(QIODevice::WriteOnly));
            left.write(content);
        }
        const qint64 before = QFileInfo(path).size();
        QVERIFY(before > 0);
        SingleInstance instance(_dir->path());
        QCOMPARE(QCoro::waitFor(instance.acquire({})), Role::Primary);
        QVERIFY(instance.isListening());
        QCOMPARE(QFileInfo(path).size(), before);

        // And it is held: a second launch at the same moment does not take it.
        SingleInstance other(_dir->path());
        QSignalSpy received(&instance, &SingleInstance::argumentsReceived);
        QCOMPARE(QCoro::waitFor(other.acquire({"x"})), Role::HandedOver);
        QTRY_COMPARE(received.size(), 1);
    }

    // The running instance in another process: a later launch hands its command line over to it,
    // and once that process is killed (no clean-up: its lock file and socket stay behind) the next
    // launch runs at once.
    void aKilledInstanceHoldsNoLaunchBack()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("holds the instance lock")));
        QProcess running;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childFolderVariable), _dir->path());
        running.setProcessEnvironment(environment);
        running.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QByteArray output;
        connect(&running, &QProcess::readyReadStandardOutput, this, [&] { output += running.readAllStandardOutput(); });
        running.start(QCoreApplication::applicationFilePath(), {});
        QTRY_VERIFY2_WITH_TIMEOUT(output.contains("primary\n"), "the instance in the other process did not start running", 20000);

        // Held across processes: the lock itself is refused here while the other process runs.
        InstanceLock lock(_dir->filePath("zelvo-kivra.lock"));
        QVERIFY(!lock.tryLock());
        SingleInstance later(_dir->path());
        QCOMPARE(QCoro::waitFor(later.acquire({"zelvo://trakt?code=7", "two words"})), Role::HandedOver);
        QTRY_VERIFY2_WITH_TIMEOUT(output.contains("received zelvo://trakt?code=7 two words\n"),
                                  "the other process did not receive the command line", 20000);

        running.kill();
        QVERIFY2(running.waitForFinished(20000), "the other process did not end when killed");
        QVERIFY(QFile::exists(_dir->filePath("zelvo-kivra.lock")));
        SingleInstance next(_dir->path());
        QCOMPARE(QCoro::waitFor(next.acquire({})), Role::Primary);
        QVERIFY(next.isListening());
    }

    void malformedPeersAreDroppedAndTheInstanceKeepsListening_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("not JSON") << QByteArray("hello there\n");
        QTest::newRow("object, not a list") << QByteArray("{\"a\":1}\n");
        QTest::newRow("list with a number") << QByteArray("[\"a\",2]\n");
        QTest::newRow("oversized, no end of line")
            << QByteArray(SingleInstance::kMaxMessageBytes + 4096, 'x');
        QTest::newRow("oversized, with its end of line")
            << "[\"" + QByteArray(SingleInstance::kMaxMessageBytes + 4096, 'x') + "\"]\n";
    }

    void malformedPeersAreDroppedAndTheInstanceKeepsListening()
    {
        QFETCH(QByteArray, message);
        SingleInstance instance(_dir->path());
        QCOMPARE(QCoro::waitFor(instance.acquire({})), Role::Primary);
        QSignalSpy received(&instance, &SingleInstance::argumentsReceived);

        QLocalSocket peer;
        peer.connectToServer(instance.serverName());
        QVERIFY(peer.waitForConnected(2000));
        peer.write(message);
        peer.flush();
        QByteArray answer;
        QTRY_VERIFY((answer += peer.readAll(), peer.state() == QLocalSocket::UnconnectedState));
        answer += peer.readAll();
        // One too long is told so, and its launch ends rather than asks again.
        QCOMPARE(answer, QByteArray(message.size() > SingleInstance::kMaxMessageBytes ? "refused\n" : ""));
        QCOMPARE(received.size(), 0);

        // A proper launch still gets through afterwards.
        SingleInstance later(_dir->path());
        QCOMPARE(QCoro::waitFor(later.acquire({"zelvo://trakt?code=1"})), Role::HandedOver);
        QTRY_COMPARE(received.size(), 1);
    }

    void idlePeersAreClosed_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("sends nothing") << QByteArray();
        QTest::newRow("half a message, never its end") << QByteArray("[\"zelvo://trakt?co");
    }

    // A peer that does not hand over a whole message within the deadline is closed: idle
    // connections do not pile up, and launches after it still get through.
    void idlePeersAreClosed()
    {
        QFETCH(QByteArray, sent);
        ManualTimerSource clock;
        SingleInstance instance(_dir->path(), nullptr, clock);
        QCOMPARE(QCoro::waitFor(instance.acquire({})), Role::Primary);
        QSignalSpy received(&instance, &SingleInstance::argumentsReceived);

        QList<QLocalSocket *> peers;
        for (int i = 0; i < 3; ++i) {
            auto *peer = new QLocalSocket(this);
            peer->connectToServer(instance.serverName());
            QVERIFY(peer->waitForConnected(2000));
            if (!sent.isEmpty()) {
                peer->write(sent);
                peer->flush();
            }
            peers << peer;
        }
        QTRY_COMPARE(instance.openConnections(), 3);
        clock.advance(SingleInstance::kMessageDeadline - std::chrono::milliseconds(1));
        QTest::qWait(50);
        for (QLocalSocket *peer : std::as_const(peers))
            QCOMPARE(peer->state(), QLocalSocket::ConnectedState);
        clock.advance(std::chrono::milliseconds(1));
        for (QLocalSocket *peer : std::as_const(peers))
            QTRY_COMPARE(peer->state(), QLocalSocket::UnconnectedState);
        QTRY_COMPARE(instance.openConnections(), 0);
        QCOMPARE(received.size(), 0);
        qDeleteAll(peers);

        SingleInstance later(_dir->path());
        QCOMPARE(QCoro::waitFor(later.acquire({"zelvo://trakt?code=1"})), Role::HandedOver);
        QTRY_COMPARE(received.size(), 1);
    }

    void linksFromArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("link kept") << QStringList{"zelvo://trakt?code=x"} << QStringList{"zelvo://trakt?code=x"};
        QTest::newRow("options and paths left out")
            << QStringList{"--verbose", "/home/user/film.mkv", "C:\\Videos\\film.mkv", "zelvo://trakt?code=y"}
            << QStringList{"zelvo://trakt?code=y"};
        QTest::newRow("several links in order") << QStringList{"zelvo://a", "https://example.invalid/x"}
                                                << QStringList{"zelvo://a", "https://example.invalid/x"};
        QTest::newRow("nothing") << QStringList{} << QStringList{};
    }

    void linksFromArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, links);
        QCOMPARE(zelvo::host::linksFromArguments(arguments), links);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
