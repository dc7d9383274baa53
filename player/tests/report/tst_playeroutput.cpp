// The player program run as the app runs it: a short clip from the loopback fake server, its
// standard output read line by line, and the reports the server receives before it ends by itself
// after the last file.

#include "sessionfixture.h"

#include <QJsonDocument>
#include <QTest>

#include <csignal>

using namespace session;

class TestPlayerOutput : public QObject
{
    Q_OBJECT

private slots:
    void outputLinesAndStopBeforeQuit_data()
    {
        QTest::addColumn<bool>("appStopsReading");
        QTest::newRow("the app reads every line") << false;
        // A broken pipe loses the messages, and the player carries on to its normal end.
        QTest::newRow("the app closes its end at once") << true;
    }
    void outputLinesAndStopBeforeQuit()
    {
        QFETCH(bool, appStopsReading);
        Fixture fx;
        QString error;
        // Played in real time: the program takes an end of file seen below 90 % of the duration for a
        // broken stream, and an untimed run on a loaded machine can reach the end before any position
        // update was read.
        QVERIFY2(fx.setUp(3, {}, &error), qPrintable(error));
        fx.server.onRegex("GET", QRegularExpression("^/Videos/[^/]+/stream\\.mkv$"),
                          FakeResponse::of(200, fx.clip).withHeader("Content-Type", "video/x-matroska"));
        fx.server.on("GET", "/emby/Shows/series1/Episodes", FakeResponse::json(QJsonObject{{"Items", QJsonArray{}}}));
        fx.server.on("GET", "/emby/Users/user1/Items/series1", FakeResponse::json(QJsonObject{{"Id", "series1"}}));
        fx.server.onPrefix("POST", "/emby/Sessions/Playing", FakeResponse::of(204));
        // The stop report is answered late: the program must still wait for it.
        fx.server.on("POST", "/emby/Sessions/Playing/Stopped", FakeResponse::of(204).withDelay(500));
        QJsonObject data = fx.playbackDataJson(episode("ep1", 1));
        data.insert("playbackInfo", playbackInfo("ep1"));
        data.insert("embyServerId", 9);
        const QString file = fx.writeStartupFile(fx.playerConfigJson(), data);

        QProcess player;
        player.setWorkingDirectory(fx.dir.path());
        player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The program starts with the default SIGPIPE action, whatever this process was given.
        player.setChildProcessModifier([] { ::signal(SIGPIPE, SIG_DFL); });
        if (appStopsReading) {
            // The reader takes the first line and goes; the player's exit status comes back.
            player.start(QStringLiteral("bash"),
                         {"-c", "\"$0\" --playbackData \"$1\" | head -n 1 >/dev/null; exit ${PIPESTATUS[0]}",
                          QStringLiteral(ZELVO_PLAYER_PATH), file});
        } else {
            player.start(QStringLiteral(ZELVO_PLAYER_PATH), {"--playbackData", file});
        }
        QVERIFY(player.waitForStarted());
        // The last (only) file ends and the program quits on its own. The fake server answers
        // from this thread's event loop, so the wait keeps it running.
        QTRY_VERIFY_WITH_TIMEOUT(player.state() == QProcess::NotRunning, 60000);
        QCOMPARE(player.exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.exitCode(), 0);
        const auto reportCount = [&fx](const QString &path) {
            int n = 0;
            for (const FakeRequest &r : fx.server.requests())
                n += r.path == path;
            return n;
        };
        QCOMPARE(reportCount(QStringLiteral("/emby/Sessions/Playing")), 1);
        QCOMPARE(reportCount(QStringLiteral("/emby/Sessions/Playing/Stopped")), 1);
        if (appStopsReading)
            return;

        QList<QByteArray> lines = player.readAllStandardOutput().split('\n');
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.takeLast(), QByteArray());   // every line ends with a line feed
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.first(), QByteArray("{\"type\":\"launchSuccess\"}"));
        QStringList types;
        for (const QByteArray &line : lines) {
            QJsonParseError parseError;
            const QJsonDocument doc = QJsonDocument::fromJson(line, &parseError);
            QVERIFY2(parseError.error == QJsonParseError::NoError && doc.isObject(), line.constData());
            QVERIFY2(!line.contains(' '), line.constData());   // compact
            types << doc.object().value("type").toString();
        }
        QCOMPARE(types.count("launchSuccess"), 1);
        QCOMPARE(lines.count(QByteArray("{\"data\":9,\"type\":\"updateLastWatchedDate\"}")), 1);

        int starts = 0, stops = 0;
        for (const FakeRequest &r : fx.server.requests()) {
            starts += r.path == QStringLiteral("/emby/Sessions/Playing");
            if (r.path == QStringLiteral("/emby/Sessions/Playing/Stopped")) {
                ++stops;
                QCOMPARE(r.jsonObject().value("ItemId").toString(), QStringLiteral("ep1"));
                QVERIFY(r.jsonObject().value("PositionTicks").toInteger() > 0);
            }
        }
        QCOMPARE(starts, 1);
        QCOMPARE(stops, 1);
    }
};

QTEST_MAIN(TestPlayerOutput)
#include "tst_playeroutput.moc"
