// Runs the built `Zelvo Kivra` as separate processes, offscreen, each test in its own folders.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QProcessEnvironment environmentIn(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QDir().mkpath(home + "/run");
    QFile::setPermissions(home + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return env;
}

}   // namespace

class TestHostLaunch : public QObject
{
    Q_OBJECT

private slots:
    void withoutAppTheHostEndsWithOne()
    {
        // A copy of the program with no data/ folder beside it.
        QTemporaryDir dir;
        const QString program = dir.filePath("Zelvo Kivra");
        QVERIFY(QFile::copy(HOST_EXECUTABLE, program));
        QProcess host;
        host.setProcessEnvironment(environmentIn(dir.filePath("home")));
        host.start(program, {});
        QVERIFY(host.waitForFinished(20000));
        QCOMPARE(host.exitStatus(), QProcess::NormalExit);
        QCOMPARE(host.exitCode(), 1);
    }

    void aBrokenAppEndsWithOne()
    {
        // data/libapp.so exists but is not a library.
        QTemporaryDir dir;
        const QString program = dir.filePath("Zelvo Kivra");
        QVERIFY(QFile::copy(HOST_EXECUTABLE, program));
        QVERIFY(QDir(dir.path()).mkpath("data"));
        QFile broken(dir.filePath("data/libapp.so"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not an ELF file");
        broken.close();
        QProcess host;
        host.setProcessEnvironment(environmentIn(dir.filePath("home")));
        host.start(program, {});
        QVERIFY(host.waitForFinished(20000));
        QCOMPARE(host.exitCode(), 1);
    }

    // A second launch with a link while the program runs hands it over, or, when it is too long
    // to hand over, refuses it; either way it ends, and the running instance goes on.
    void secondLaunchHandsItsLinkToTheRunningInstance_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("a short link") << "zelvo://trakt?code=x" << 0;
        QTest::newRow("a link too long to hand over") << "zelvo://trakt?code=" + QString(70000, QLatin1Char('x')) << 1;
    }
    void secondLaunchHandsItsLinkToTheRunningInstance()
    {
        QFETCH(QString, link);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        const QProcessEnvironment env = environmentIn(dir.filePath("home"));

        QProcess first;
        first.setProcessEnvironment(env);
        first.setProcessChannelMode(QProcess::SeparateChannels);
        first.start(HOST_EXECUTABLE, {});
        QVERIFY(first.waitForStarted(10000));
        // The running instance listens once its socket exists.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath("home/run/zelvo-kivra.socket")), 20000);

        QProcess second;
        second.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        second.start(HOST_EXECUTABLE, {link});
        QVERIFY2(second.waitForFinished(20000), "the second launch did not end");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), exitCode);
        qInfo("second launch ended after %lld ms", clock.elapsed());

        QByteArray log;
        if (exitCode == 0) {
            // The first instance's deep-link stream saw the link (its log names where it points,
            // never the code it carries).
            QTRY_VERIFY_WITH_TIMEOUT((log += first.readAllStandardError()).contains("deep link received: zelvo://trakt"),
                                     10000);
            QVERIFY(!log.contains("code=x"));
        } else {
            const QByteArray said = second.readAllStandardError();
            QVERIFY2(said.contains("was not handed over"), said.constData());
            QVERIFY(!(log += first.readAllStandardError()).contains("deep link received"));
        }
        QCOMPARE(first.state(), QProcess::Running);

        first.terminate();
        if (!first.waitForFinished(5000)) {
            first.kill();
            first.waitForFinished(5000);
        }
    }
};

QTEST_GUILESS_MAIN(TestHostLaunch)
#include "tst_host_launch.moc"
