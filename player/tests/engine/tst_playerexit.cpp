// How ZelvoPlayer ends after a playback, watched from outside the program as `app` sees it: the
// user closes the window while the clip plays, with the danmaku page up or without danmaku; the
// server gets its stop report, the program exits normally with code 0 and its interface reports
// no error on the way out.

#include "clipfactory.h"
#include "desktop_session.h"
#include "fakehttpserver.h"
#include "startfile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace zelvo::desktop;

namespace {

constexpr int kClipSeconds = 60;

// Scrolling comments, two a second of the clip.
QJsonObject comments(int seconds)
{
    QJsonArray events;
    for (int i = 0; i < seconds * 2; ++i)
        events.append(QJsonObject{{"p", QStringLiteral("%1,1,16776960,7").arg(i * 0.5)}, {"m", QStringLiteral("COMMENT %1").arg(i)}});
    return QJsonObject{{"data", QJsonArray{QJsonObject{{"source", "bili"}, {"danmuEvents", events}}}}};
}

int stopReports(const FakeHttpServer &server)
{
    int n = 0;
    for (const FakeRequest &r : server.requests())
        n += r.path.endsWith(QStringLiteral("/Sessions/Playing/Stopped")) ? 1 : 0;
    return n;
}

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
        QString error;
        const QString clipPath = clips::makeColourClip(QDir(_dir.path()), QStringLiteral("0x1E50B4"), kClipSeconds, &error);
        QVERIFY2(!clipPath.isEmpty(), qPrintable(error));
        QFile clipFile(clipPath);
        QVERIFY(clipFile.open(QIODevice::ReadOnly));

        QDir().mkpath(_dir.filePath("mpv"));
        QFile conf(_dir.filePath("mpv/mpv.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("ao=null\n");
        conf.close();

        // The user last chose the media server's comments, which the player then loads at once.
        QSettings choices(_dir.filePath("config/danmu_config.ini"), QSettings::IniFormat);
        choices.setValue("lastDanmu", QVariantMap{{"type", 1}});
        choices.sync();
        QCOMPARE(choices.status(), QSettings::NoError);

        const QJsonObject source{{"Id", "src1"}, {"Name", "clip"}, {"Container", "mkv"}, {"Path", "/media/colour.mkv"},
                                 {"MediaStreams", QJsonArray{QJsonObject{{"Index", 0}, {"Type", "Video"}}}}};
        QVERIFY(_server.listen());
        _server.onRegex("POST", QRegularExpression("^(/emby)?/Items/item1/PlaybackInfo$"),
                        FakeResponse::json(QJsonObject{{"PlaySessionId", "ps1"}, {"MediaSources", QJsonArray{source}}}));
        _server.onRegex("GET", QRegularExpression("^(/emby)?/Videos/item1/stream(\\.mkv)?$"),
                        FakeResponse::of(200, clipFile.readAll()).withHeader("Content-Type", "video/x-matroska"));
        _server.onRegex("GET", QRegularExpression("^(/emby)?/api/danmu/item1$"), FakeResponse::json(comments(kClipSeconds)));
        _server.onRegex("POST", QRegularExpression("^(/emby)?/Sessions/Playing(/Progress|/Stopped)?$"), FakeResponse::of(204));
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
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("CONFIG_DIR", _dir.filePath("config"));
        environment.insert("CACHE_DIR", _dir.filePath("cache"));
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
        QCOMPARE(stopReports(_server), 1);
        QVERIFY2(player.exitStatus() == QProcess::NormalExit,
                 qPrintable(QStringLiteral("the program crashed as it ended:\n") + QString::fromUtf8(output.right(2000))));
        QCOMPARE(player.exitCode(), 0);
        const QStringList errors = scriptErrors(output);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    }
};

QTEST_MAIN(TestPlayerExit)
#include "tst_playerexit.moc"
