// The ZelvoPlayer program itself, run on the X display: how it starts with and without its
// start-up file, and what a crash of the running program leaves behind.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

// What the playback session logs when it has no start-up records (it then shows "Init config
// failed!" to the user).
const QString kConfigMissing = QStringLiteral("StartupDataHelper: config is missing!");

// A copy of the program in a folder of its own, so that its crash reports land there.
QString copyProgram(const QTemporaryDir &dir)
{
    const QString target = dir.filePath("ZelvoPlayer");
    if (!QFile::copy(QStringLiteral(ZELVO_PLAYER_PATH), target))
        return {};
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return target;
}

bool waitForOutput(QProcess &p, QString &seen, const QString &text, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!seen.contains(text) && !deadline.hasExpired() && p.state() == QProcess::Running) {
        p.waitForReadyRead(200);
        seen += QString::fromUtf8(p.readAllStandardError());
    }
    seen += QString::fromUtf8(p.readAllStandardError());
    return seen.contains(text);
}

void stop(QProcess &p)
{
    if (p.state() != QProcess::NotRunning) {
        p.terminate();
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
}

}   // namespace

class TestZelvoPlayer : public QObject
{
    Q_OBJECT

private slots:
    void startupErrors_data()
    {
        QTest::addColumn<QString>("startFile");   // "": none, "missing", or JSON content
        QTest::addColumn<bool>("configError");
        QTest::addColumn<bool>("openWarning");
        QTest::newRow("no start-up file") << "" << true << false;
        QTest::newRow("start-up file missing") << "missing" << true << true;
        QTest::newRow("readable start-up file")
            << R"({"playerConfig":{"videoOut":"gpuNext"},"playbackData":{}})" << false << false;
        // OpenGL scene graph with the (still empty) video item.
        QTest::newRow("libmpv video output")
            << R"({"playerConfig":{"videoOut":"libmpv"},"playbackData":{}})" << false << false;
    }

    // Without settings the program keeps running (its window shows the error) after the session
    // reported the missing configuration; a readable file starts without that. The geometry
    // option rides along as `app` passes it.
    void startupErrors()
    {
        QFETCH(QString, startFile);
        QFETCH(bool, configError);
        QFETCH(bool, openWarning);
        QTemporaryDir dir;
        const QString program = copyProgram(dir);
        QVERIFY(!program.isEmpty());

        QStringList args{"--geometry", "1280x720-8-8"};
        if (startFile == "missing") {
            args << "--playbackData" << dir.filePath("gone.json");
        } else if (!startFile.isEmpty()) {
            QFile f(dir.filePath("start.json"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(startFile.toUtf8());
            args << "--playbackData" << f.fileName();
        }
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(program, args);
        QVERIFY(p.waitForStarted());
        QString seen;
        if (configError) {
            QVERIFY2(waitForOutput(p, seen, kConfigMissing, 60000), qPrintable(seen));
            QTest::qWait(500);
            QVERIFY2(p.state() == QProcess::Running, "the window stays open with the error");
        } else {
            QVERIFY2(!waitForOutput(p, seen, kConfigMissing, 3000), qPrintable(seen));
            QCOMPARE(p.state(), QProcess::Running);
        }
        QCOMPARE(seen.contains("StartupDataHelper: Failed to open playbackData file:"), openWarning);
        stop(p);
    }

    // A fatal signal in the running program writes exactly one crash report beside it.
    void forcedCrashWritesOneReport()
    {
        QTemporaryDir dir;
        const QString program = copyProgram(dir);
        QVERIFY(!program.isEmpty());
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(program, QStringList{});
        QVERIFY(p.waitForStarted());
        QString seen;
        QVERIFY2(waitForOutput(p, seen, kConfigMissing, 60000), qPrintable(seen));
        QTest::qWait(300);

        QCOMPARE(::kill(pid_t(p.processId()), SIGSEGV), 0);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);

        const QDir dumps(dir.filePath("dmp"));
        const QStringList reports = dumps.entryList(QDir::Files);
        QCOMPARE(reports.size(), 1);
        QVERIFY2(QRegularExpression("^crash_\\d{8}_\\d{6}\\.txt$").match(reports.first()).hasMatch(),
                 qPrintable(reports.first()));
        QFile f(dumps.filePath(reports.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("SIGSEGV"));
    }
};

QTEST_GUILESS_MAIN(TestZelvoPlayer)
#include "tst_zelvoplayer.moc"
