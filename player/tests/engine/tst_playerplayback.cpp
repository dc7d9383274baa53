// The ZelvoPlayer program end to end on the X display: it reads a start-up file, asks a loopback
// media server for the item's playback information, streams the clip from it and shows the video,
// with either setting of the video output (on this display both draw through the video item).

#include "clipfactory.h"
#include "fakehttpserver.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

using clips::describe;
using clips::near;

// Red left half and blue right half inside `area` of the screen.
bool screenShowsHalves(const QRect &area, QString *seen)
{
    const QImage img = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (img.isNull())
        return false;
    const int y = area.center().y();
    const QRgb left = img.pixel(area.left() + area.width() / 4, y);
    const QRgb right = img.pixel(area.left() + area.width() * 3 / 4, y);
    *seen = QStringLiteral("left %1 right %2").arg(describe(left), describe(right));
    return near(left, 255, 0, 0) && near(right, 0, 0, 255);
}

}   // namespace

class TestPlayerPlayback : public QObject
{
    Q_OBJECT

private slots:
    void showsTheStreamedVideo_data()
    {
        QTest::addColumn<QString>("videoOut");
        QTest::addColumn<QStringList>("mpvConf");
        QTest::newRow("video item (libmpv)") << "libmpv" << QStringList{};
        // libmpv's own window cannot have the controls shown over it on a display without a
        // compositing manager (as here): the player draws through the video item instead. (Mesa's
        // software OpenGL is what Xvfb offers; libmpv's own output refuses it by default.) The
        // forms on a desktop with one are checked by tst_playerforms.
        QTest::newRow("gpu, no compositing manager") << "gpu" << QStringList{"opengl-sw=yes"};
    }

    void showsTheStreamedVideo()
    {
        QFETCH(QString, videoOut);
        QFETCH(QStringList, mpvConf);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString error;
        const QString clipPath = clips::makeHalvesClip(QDir(dir.path()), &error);
        QVERIFY2(!clipPath.isEmpty(), qPrintable(error));
        QFile clipFile(clipPath);
        QVERIFY(clipFile.open(QIODevice::ReadOnly));
        const QByteArray clip = clipFile.readAll();

        // libmpv's own configuration: no sound device, and the last frame stays on screen.
        const QString configDir = dir.filePath("mpv");
        QDir().mkpath(configDir);
        QFile conf(configDir + "/mpv.conf");
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write((QStringList{"ao=null", "keep-open=yes"} + mpvConf).join('\n').toUtf8() + '\n');
        conf.close();

        FakeHttpServer server;
        QVERIFY(server.listen());
        const QJsonObject source{{"Id", "src1"}, {"Name", "clip"}, {"Container", "mkv"}, {"Path", "/media/clip.mkv"}, {"MediaStreams", QJsonArray{QJsonObject{{"Index", 0}, {"Type", "Video"}}}}};
        server.onRegex("POST", QRegularExpression("^(/emby)?/Items/[^/]+/PlaybackInfo$"),
                       FakeResponse::json(QJsonObject{{"PlaySessionId", "ps1"}, {"MediaSources", QJsonArray{source}}}));
        server.onRegex("GET", QRegularExpression("^(/emby)?/Videos/[^/]+/stream(\\.mkv)?$"),
                       FakeResponse::of(200, clip).withHeader("Content-Type", "video/x-matroska"));

        const QJsonObject config{{"videoOut", videoOut}, {"hwdec", "no"}};
        const QJsonObject data{{"embyServerUrl", server.baseUrl().toString()},
                               {"embyUserId", "user1"},
                               {"accessToken", "tok123"},
                               {"deviceId", "dev1"},
                               {"userAgent", "ZelvoTest/1.0"},
                               {"configDir", configDir},
                               {"logDir", dir.filePath("logs")},
                               {"item", QJsonObject{{"Id", "item1"}, {"Name", "Clip"}, {"Type", "Movie"}}}};
        QFile start(dir.filePath("start.json"));
        QVERIFY(start.open(QIODevice::WriteOnly));
        start.write(QJsonDocument(QJsonObject{{"playerConfig", config}, {"playbackData", data}}).toJson());
        start.close();

        const QRect area(100, 100, 320, 240);
        QProcess player;
        player.setWorkingDirectory(dir.path());
        player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        player.start(QStringLiteral(ZELVO_PLAYER_PATH),
                     {"--playbackData", start.fileName(), "--geometry", QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y())});
        QVERIFY(player.waitForStarted());

        auto streamed = [&server] {
            for (const FakeRequest &r : server.requests()) {
                if (r.path.contains("/stream"))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(streamed(), "the player program to ask for the stream", 60000);
        QString seen;
        QTRY_VERIFY2_WITH_TIMEOUT(screenShowsHalves(area, &seen), qPrintable(seen), 60000);
        QCOMPARE(player.state(), QProcess::Running);

        player.terminate();
        if (!player.waitForFinished(10000))
            player.kill();
    }
};

QTEST_MAIN(TestPlayerPlayback)
#include "tst_playerplayback.moc"
