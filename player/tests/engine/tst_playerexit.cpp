// How ZelvoPlayer ends after a playback, watched from outside the program as `app` sees it: the
// user closes the window while the clip plays, with the danmaku page up or without danmaku; the
// server gets its stop report, the program exits normally with code 0 and its interface reports
// no error on the way out.

#include "desktop_session.h"
#include "fakehttpserver.h"
#include "servedclip.h"
#include "startfile.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace zelvo::desktop;

namespace {

constexpr int kClipSeconds = 60;

// The errors the interface's scripts report (a binding that reads an object already gone).
QStringList scriptErrors(const QByteArray &output)
{
    QStringList found;
    static const QRegularExpression error(QStringLiteral("^.*\\.qml:\\d+: (TypeError|ReferenceError).*$"),
                                          QRegularExpression::MultilineOption);
    for (auto it = error.globalMatch(QString::fromUtf8(output)); it.hasNext();)
        found << it.next().captured(0);
    return found;
}

}   // namespace

class TestPlayerExit : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    FakeHttpServer _server;

private slots:
    void initTestCase()
    {
        QVERIFY2(inDesktop(), "runs only in the test desktop (ZELVO_DESKTOP)");
        QVERIFY(_dir.isValid());
        const QString failed = servedclip::serve(_dir.path(), _server, QStringLiteral("0x1E50B4"), kClipSeconds, "ao=null\n",
                                                 servedclip::danmaku(kClipSeconds, 0xFFFF00));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    void endsCleanlyWhenClosed_data()
    {
        QTest::addColumn<bool>("danmaku");
        QTest::newRow("danmaku off") << false;
        QTest::newRow("danmaku on, its page up") << true;
    }
    void endsCleanlyWhenClosed()
    {
        QFETCH(bool, danmaku);
        _server.clearRequests();
        const QJsonObject config{{"videoOut", "libmpv"}, {"hwdec", "no"}, {"enableMpvLog", false},
                                 {"danmuConfig", QJsonObject{{"enable", danmaku}, {"urls", QJsonArray{}}}}};
        const QString startFile = startfile::write(_dir.filePath(QStringLiteral("start-%1.json").arg(danmaku)), _server.baseUrl(),
                                                   config, _dir.filePath("mpv"), _dir.filePath("logs"));
        QVERIFY(!startFile.isEmpty());

        QProcess player;
        player.setWorkingDirectory(_dir.path());
        player.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = servedclip::playerEnvironment(_dir.path());
        environment.insert("QT_LOGGING_RULES", "zelvo.player.startup.debug=true");
        player.setProcessEnvironment(environment);
        QByteArray output;
        connect(&player, &QProcess::readyRead, &player, [&] { output += player.readAll(); });
        player.start(QStringLiteral(ZELVO_PLAYER_PATH), {"--playbackData", startFile, "--geometry", "640x480+100+100"});
        QVERIFY(player.waitForStarted());
        const auto cleanup = qScopeGuard([&] {
            if (player.state() != QProcess::NotRunning) {
                player.kill();
                player.waitForFinished(5000);
            }
        });

        const std::optional<TopLevel> window = waitForWindow(player.processId(), QStringLiteral("Zelvo Player"), 60000);
        QVERIFY2(window, "the player's window did not show");
        QTRY_VERIFY2_WITH_TIMEOUT(output.contains("startup: first frame shown"), "the first picture on screen", 90000);
        if (danmaku) {
            // The page reports to the program once it runs, which passes the settings on to `app`.
            QTRY_VERIFY2_WITH_TIMEOUT(output.contains("\"danmuConfig\""), "the danmaku page did not start", 90000);
        }

        QVERIFY(closeWindow(window->id));
        QTRY_VERIFY2_WITH_TIMEOUT(player.state() == QProcess::NotRunning, "the close did not end the program", 30000);
        output += player.readAll();
        QCOMPARE(servedclip::reports(_server, QStringLiteral("Stopped")).size(), 1);
        QVERIFY2(player.exitStatus() == QProcess::NormalExit,
                 qPrintable(QStringLiteral("the program crashed as it ended:\n") + QString::fromUtf8(output.right(2000))));
        QCOMPARE(player.exitCode(), 0);
        const QStringList errors = scriptErrors(output);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    }
};

QTEST_MAIN(TestPlayerExit)
#include "tst_playerexit.moc"
